/*
 * Opens a JACK client with one MIDI port and a ring buffer, runs the caller's process callback on
 * it and takes it all down again. Open comes first, then Activate, then Deactivate; the destructor
 * also copes with an Open that failed halfway, since each pointer stays null until its step
 * succeeds. Two flags change outside the tool's own flow, Stop from the signal handler and
 * FServerGone from JACK's shutdown callback, and both are there to be polled.
 */
#include "JackToolClient.h"

#include <jack/midiport.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace aerolyre {

namespace {

// A signal handler may write a volatile sig_atomic_t; an ordinary bool would not have that
// guarantee.
volatile std::sig_atomic_t Stop = 0;

extern "C" void OnStopSignal(int) {
    Stop = 1;
}

} // namespace

bool CatchStopSignals(const char* tool) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) {
        if (sigaction(signal, &action, nullptr) != 0) {
            std::fprintf(stderr, "%s: cannot handle signal %d: %s\n", tool, signal,
                         std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool StopRequested() {
    return Stop != 0;
}

// The client closes before the ring is freed, because the process callback may use the ring until
// then.
JackToolClient::~JackToolClient() {
    if (FClient != nullptr && jack_client_close(FClient) != 0) {
        Say("closing the client reported an error");
    }
    if (FRing != nullptr) {
        jack_ringbuffer_free(FRing);
    }
}

void JackToolClient::Say(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", FTool, what);
}

bool JackToolClient::Open(const char* name, const char* port, unsigned long flags,
                          std::size_t ringBytes) {
    jack_status_t status{};
    FClient = jack_client_open(
        name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (FClient == nullptr) {
        std::fprintf(stderr, "%s: cannot open the JACK client %s (status 0x%x)\n", FTool, name,
                     static_cast<unsigned>(status));
        return false;
    }
    FRing = jack_ringbuffer_create(ringBytes);
    if (FRing == nullptr) {
        Say("cannot create the event ring");
        return false;
    }
    // Not fatal: the ring's pages are touched once the events come.
    (void)jack_ringbuffer_mlock(FRing);
    FPort = jack_port_register(FClient, port, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (FPort == nullptr) {
        Say("cannot register the port");
        return false;
    }
    return true;
}

bool JackToolClient::Activate(JackProcessCallback process, void* arg) {
    if (jack_set_process_callback(FClient, process, arg) != 0) {
        Say("cannot set the process callback");
        return false;
    }
    jack_on_shutdown(FClient, &JackToolClient::Shutdown, this);
    if (jack_activate(FClient) != 0) {
        Say("cannot activate the client");
        return false;
    }
    FActive = true;
    return true;
}

void JackToolClient::Deactivate() {
    // Once the server has gone, jack_deactivate is not called; the end is only reported.
    if (FServerGone.load()) {
        Say("the JACK server stopped");
    } else if (FActive && jack_deactivate(FClient) != 0) {
        Say("cannot deactivate the client");
    }
    FActive = false;
}

void JackToolClient::Shutdown(void* arg) {
    static_cast<JackToolClient*>(arg)->FServerGone.store(true);
}

} // namespace aerolyre
