// A kind of system MIDI port (ALSA sequencer, JACK), as the system service sees it: list the
// ports, open one. Each backend lives in its own folder and is registered in PortBackends.cpp.
#pragma once

#include "devices/MidiOutDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aerolyre {

class MidiPortBackend {
public:
    virtual ~MidiPortBackend() = default;

    /// Sets up the backend's library for the whole process: its messages go to the platform
    /// log, and it never starts a sound server by itself. The service calls it once, before
    /// anything else of the backend; it is idempotent.
    virtual void PrepareLibrary() = 0;

    /// Full names of the ports that can be sent to; empty when the backend's system is absent.
    virtual std::vector<std::string> List() = 0;

    /// Opens the device that sends to port. MIDIERR_NODEVICE when the port is gone or the
    /// backend's system is absent; the reason goes to the platform log.
    virtual MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) = 0;

    /// Opens an output port of Aerolyre's own that others connect to (nothing is connected
    /// here). MIDIERR_NODEVICE when the backend's system is absent or has no such ports.
    virtual MMRESULT OpenVirtual(std::unique_ptr<MidiOutDevice>& device) {
        (void)device;
        return MIDIERR_NODEVICE;
    }

    /// The sample rate of the audio server behind this backend's ports, which the built-in
    /// synth plays through when it runs; 0 when none runs or the backend has none.
    virtual std::uint32_t AudioServerSampleRate() { return 0; }
};

} // namespace aerolyre
