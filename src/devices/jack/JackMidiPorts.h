// JACK MIDI input ports of a running JACK server as output devices. Each open device is a
// JACK client named "Aerolyre" with one MIDI output port connected to the chosen port, or,
// for the virtual port, with the port "virtual_out" that others connect to. The port list
// and the sample rate are asked by a short-lived client of a name of its own
// ("Aerolyre look PID.N"), so that they never meet another client of one name.
// libjack is used directly: messages pass through a lock-free ring to the client's process
// callback, a full ring, a message too big for a cycle or a stopped server is reported at
// once, and nothing waits on the server for more than a moment. What cannot be delivered
// after it was taken (the server did not take it before the port closed) is logged with
// its count.
#pragma once

#include "devices/MidiPortBackend.h"

namespace aerolyre {

class JackMidiPorts final : public MidiPortBackend {
public:
    static constexpr const char* ClientName = "Aerolyre";

    /// Keeps libjack from starting a server by itself (that stalls for seconds), for every
    /// user of libjack in the process, and routes its messages to the platform log.
    void PrepareLibrary() override;
    /// Full names ("client:port") of the MIDI input ports of the running server; empty when
    /// no server runs.
    std::vector<std::string> List() override;
    /// MIDIERR_NODEVICE when no server runs or the port is gone. The device's Send refuses
    /// with MIDIERR_NOTREADY when its 64 KiB ring is full and with MMSYSERR_INVALPARAM a
    /// message larger than one cycle's MIDI buffer carries (that less 64 bytes).
    MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) override;
    /// Aerolyre's own port "Aerolyre:virtual_out", connected to nothing; MIDIERR_NODEVICE
    /// when no server runs.
    MMRESULT OpenVirtual(std::unique_ptr<MidiOutDevice>& device) override;
    /// The running server's sample rate, 0 when no server runs.
    std::uint32_t AudioServerSampleRate() override;
};

} // namespace aerolyre
