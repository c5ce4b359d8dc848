// The readable ALSA sequencer ports as sources of the MIDI input, through RtMidi: an open input
// is the port "Aerolyre:MIDI in", subscribed to the source. RtMidi's thread hands each message
// on as it comes. A machine without an ALSA sequencer simply has no such sources.
#pragma once

#include "devices/MidiInputBackend.h"

namespace aerolyre {

class AlsaMidiInput final : public MidiInputBackend {
public:
    /// As AlsaMidiPorts::PrepareLibrary.
    void PrepareLibrary() override;
    /// RtMidi's names of the readable ALSA sequencer ports; empty without a sequencer.
    std::vector<std::string> Sources() override;
    /// Fails without a sequencer, or when the source has gone or cannot be subscribed to.
    std::string Open(const std::string& source, MidiInputSink& sink,
                     std::unique_ptr<MidiInputPort>& port) override;
};

} // namespace aerolyre
