// The MIDI outputs of a running JACK server as sources of the MIDI input. An open input is a
// JACK client "Aerolyre" of its own, apart from the output's (JACK names it "Aerolyre-01"
// while the output's client holds the name), with one MIDI input port "midi_in" connected from
// the source. Its process callback only copies each event, with its frame, into a lock-free
// ring and wakes the reader thread, which hands the bytes on; events that the ring has no
// room for are counted there and logged by the reader, once per burst.
#pragma once

#include "devices/MidiInputBackend.h"

namespace aerolyre {

class JackMidiInput final : public MidiInputBackend {
public:
    static constexpr const char* PortName = "midi_in";

    /// As JackMidiPorts::PrepareLibrary.
    void PrepareLibrary() override;
    /// Full names ("client:port") of the running server's MIDI output ports; empty when no
    /// server runs.
    std::vector<std::string> Sources() override;
    /// Fails when no server runs, source is no MIDI output port of it, or the connection does
    /// not come up within 2 s. Messages the source sends once this returns arrive. The source
    /// going away, or a disconnection by another program, leaves the port open, and the log
    /// says so; a server that stops leaves it dead, and the log says so.
    std::string Open(const std::string& source, MidiInputSink& sink,
                     std::unique_ptr<MidiInputPort>& port) override;
};

} // namespace aerolyre
