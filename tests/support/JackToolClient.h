// The JACK side of the tests' MIDI tools (the counting peer, the source): a client of exactly
// the name given, with one MIDI port and a lock-free ring between its process callback and
// the main thread; the server's end is noticed. SIGINT and SIGTERM ask the tool to stop.
// Every failure is said on stderr after the tool's name.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstddef>

namespace aerolyre {

class JackToolClient {
public:
    /// tool: the name that the tool's messages start with; it must outlive the client.
    explicit JackToolClient(const char* tool) : FTool(tool) {}
    /// Closes the client (the callbacks stop first) and frees the ring.
    ~JackToolClient();
    JackToolClient(const JackToolClient&) = delete;
    JackToolClient& operator=(const JackToolClient&) = delete;

    /// Opens the client `name` of a running server (none is started), a ring of ringBytes
    /// and the MIDI port `port` (flags: JackPortIsInput or JackPortIsOutput). False, said,
    /// when any of them fails.
    bool Open(const char* name, const char* port, unsigned long flags, std::size_t ringBytes);
    /// Sets process to run each cycle with arg, and activates the client; callbacks of the
    /// tool's own are set between Open and this. False, said, on failure.
    bool Activate(JackProcessCallback process, void* arg);
    /// Ends the cycles, so that the ring holds the last of them; says the server's end, or a
    /// failure to deactivate.
    void Deactivate();

    jack_client_t* Client() const { return FClient; }
    jack_port_t* Port() const { return FPort; }
    jack_ringbuffer_t* Ring() const { return FRing; }
    bool ServerGone() const { return FServerGone.load(); }
    /// Says "TOOL: what" on stderr.
    void Say(const char* what) const;

private:
    static void Shutdown(void* arg);

    const char* FTool;
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    jack_ringbuffer_t* FRing = nullptr;
    bool FActive = false;
    std::atomic<bool> FServerGone{false};
};

/// SIGINT and SIGTERM make StopRequested true from now on. False, said after tool's name,
/// when a handler cannot be installed.
bool CatchStopSignals(const char* tool);
bool StopRequested();

} // namespace aerolyre
