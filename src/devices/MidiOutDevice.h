// One open MIDI output device of the system service: the built-in synth or a system port.
#pragma once

#include "midi/MidiOutService.h"

#include <cstdint>
#include <span>

namespace aerolyre {

class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;

    /// Sends one complete MIDI message: a channel or system message of its own length, or a
    /// whole system-exclusive message from F0 to F7. Never blocks for long; a device that cannot
    /// take the message now, or has gone away, says so with a result code.
    virtual MMRESULT Send(std::span<const std::uint8_t> message) = 0;

    /// How many times a peer has connected to this device since it opened (Aerolyre's own
    /// port, which others connect to); 0 for a device that Aerolyre connects to itself. Called
    /// on the GUI thread a few times a second; must not block.
    virtual std::uint32_t PeerConnections() = 0;
};

} // namespace aerolyre
