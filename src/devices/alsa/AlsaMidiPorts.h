// ALSA sequencer ports as output devices, through RtMidi. A machine without an ALSA
// sequencer simply has no such ports.
#pragma once

#include "devices/MidiPortBackend.h"

namespace aerolyre {

class AlsaMidiPorts final : public MidiPortBackend {
public:
    /// Routes the ALSA library's error messages (from any user of libasound in the process,
    /// the built-in synth's audio output too) to the platform log.
    void PrepareLibrary() override;
    /// RtMidi's names of the writable ALSA sequencer ports; empty without a sequencer.
    std::vector<std::string> List() override;
    /// MIDIERR_NODEVICE when the port is gone or the sequencer cannot be opened.
    MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) override;
    /// The readable, subscribable sequencer port "Aerolyre:virtual out".
    MMRESULT OpenVirtual(std::unique_ptr<MidiOutDevice>& device) override;
};

} // namespace aerolyre
