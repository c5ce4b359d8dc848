/*
 * Finds one port of this process in the sequencer's client list and keeps a running total of the
 * subscriptions made to it. The work is done when Connections is called: it searches until the
 * port is found, remembers the address, then compares the present number of readers with that of
 * the previous call. Nothing runs between calls, so only changes visible from one call to the next
 * are counted.
 */
#include "devices/alsa/AlsaSubscribers.h"

#include "app/PlatformLog.h"

#include <alsa/asoundlib.h>

#include <unistd.h>

namespace aerolyre {

namespace {

constexpr const char* LogSource = "ALSA";

} // namespace

AlsaSubscribers::AlsaSubscribers(std::string clientName, std::string portName)
    : FClientName(std::move(clientName)), FPortName(std::move(portName)) {
    if (const int error = snd_seq_open(&FSeq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
        error < 0) {
        FSeq = nullptr;
        PlatformLog::Write(LogSource, std::string("cannot watch the virtual port's peers: ") +
                                          snd_strerror(error));
    }
}

AlsaSubscribers::~AlsaSubscribers() {
    if (FSeq != nullptr && snd_seq_close(FSeq) < 0) {
        PlatformLog::Write(LogSource, "closing the sequencer handle reported an error");
    }
}

bool AlsaSubscribers::FindPort() {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Each query moves on to the next higher number, so -1 makes the search begin with client 0;
    // the port loop starts the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(FSeq, client) >= 0) {
        // Another running instance can have the same client name, hence the process id. This
        // process can have several clients of that name too, so a match here still needs the right
        // port name.
        if (snd_seq_client_info_get_pid(client) != ::getpid() ||
            FClientName != snd_seq_client_info_get_name(client)) {
            continue;
        }
        const int id = snd_seq_client_info_get_client(client);
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(FSeq, port) >= 0) {
            if (FPortName == snd_seq_port_info_get_name(port)) {
                FClient = id;
                FPort = snd_seq_port_info_get_port(port);
                return true;
            }
        }
    }
    return false;
}

int AlsaSubscribers::Readers() {
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_addr_t root{};
    root.client = static_cast<unsigned char>(FClient);
    root.port = static_cast<unsigned char>(FPort);
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
    // Asking for the first subscriber is enough, because the reply also carries the total.
    snd_seq_query_subscribe_set_index(query, 0);
    if (snd_seq_query_port_subscribers(FSeq, query) < 0) {
        return 0; // no reader at all
    }
    return snd_seq_query_subscribe_get_num_subs(query);
}

std::uint32_t AlsaSubscribers::Connections() {
    if (FSeq == nullptr || (FClient < 0 && !FindPort())) {
        return FConnections;
    }
    const int readers = Readers();
    // Only rises add to the total: 0, 2, 1 and 2 readers on four calls give 0, 2, 2 and 3.
    if (readers > FLastReaders) {
        FConnections += static_cast<std::uint32_t>(readers - FLastReaders);
    }
    FLastReaders = readers;
    return FConnections;
}

} // namespace aerolyre
