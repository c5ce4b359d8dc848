// A kind of system MIDI source (JACK, ALSA sequencer), as the MIDI input sees it: list the
// ports that can be read, open Aerolyre's input port connected from one. Each backend lives in
// its own folder beside its output ports and is registered in PortBackends.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace aerolyre {

/// Where an open input hands what arrives, on a thread of the backend's own (never a
/// real-time one): the bytes as they came, then a flush once everything that arrived together
/// has been handed over.
class MidiInputSink {
public:
    virtual ~MidiInputSink() = default;

    /// The bytes of one event, in order: a part of the stream, not always one whole message.
    virtual void Arrived(std::span<const std::uint8_t> bytes) = 0;
    /// What arrived since the last flush goes on now; nothing waits for more.
    virtual void Flush() = 0;
};

/// One open input port, connected from its source. Destroying it disconnects and closes the
/// port; no call to its sink starts after that, and none is still running.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;
};

class MidiInputBackend {
public:
    virtual ~MidiInputBackend() = default;

    /// Sets up the backend's library for the whole process, as MidiPortBackend does; called
    /// once before anything else of the backend; idempotent.
    virtual void PrepareLibrary() = 0;

    /// Full names of the ports that can be read from (a keyboard's, another program's
    /// output); empty when the backend's system is absent.
    virtual std::vector<std::string> Sources() = 0;

    /// Opens Aerolyre's input port and connects source to it; what arrives goes to sink, which
    /// must outlive the port. Empty on success, else why not ("no JACK server runs"), and port
    /// stays empty.
    virtual std::string Open(const std::string& source, MidiInputSink& sink,
                             std::unique_ptr<MidiInputPort>& port) = 0;
};

} // namespace aerolyre
