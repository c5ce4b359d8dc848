#include "devices/jack/JackClient.h"

#include "base/PlatformLog.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

namespace aerolyre {

namespace {

// libjack makes the socket by which the server first reaches a new client under the
// client's name alone, the same for every JACK server on the machine: two programs that open
// a client of one name at the same moment, each on its own server (two instances, or test
// runs side by side), can take each other's socket, and one of them fails; a port then
// seems missing. So the clients that only look at the server have names of their own, and an
// open that fails while a server answers is tried again after a moment.
constexpr int OpenAttempts = 3;
constexpr std::chrono::milliseconds OpenRetryPause{50};

} // namespace

jack_client_t* OpenJackClient(const std::string& name) {
    for (int attempt = 1;; ++attempt) {
        // libjack's complaints count only when no attempt is left, or no server runs.
        std::optional<PlatformLog::Capture> held;
        if (attempt < OpenAttempts) {
            held.emplace();
        }
        jack_status_t status{};
        jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client != nullptr || !held) {
            return client;
        }
        if ((status & JackServerFailed) != 0) {
            held->Replay();
            return nullptr;
        }
        held.reset();
        std::this_thread::sleep_for(OpenRetryPause * attempt);
    }
}

jack_client_t* ProbeJackClient(const std::string& name) {
    const PlatformLog::Capture expected;
    return OpenJackClient(name);
}

jack_client_t* LookingJackClient(const std::string& base) {
    static std::atomic<unsigned> count{0};
    return ProbeJackClient(base + " look " + std::to_string(::getpid()) + "." +
                           std::to_string(count++));
}

void CloseJackClient(jack_client_t* client) {
    if (jack_client_close(client) != 0) {
        PlatformLog::Write(JackLogSource, "closing the client reported an error");
    }
}

std::vector<std::string> JackMidiPortNames(unsigned long flags) {
    std::vector<std::string> names;
    jack_client_t* client = LookingJackClient("Aerolyre");
    if (client == nullptr) {
        return names;
    }
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port) {
            names.emplace_back(*port);
        }
        jack_free(static_cast<void*>(ports));
    }
    CloseJackClient(client);
    return names;
}

} // namespace aerolyre
