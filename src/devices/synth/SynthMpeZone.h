// MPE's configuration message as the built-in synth reads it: RPN 6 (MSB 0, LSB 6) on
// channel 1, the manager channel of the lower zone, whose data entry is the number of member
// channels (channels 2 and up), 0 closing the zone. FluidSynth knows no MPE and keeps
// channel 10 for General MIDI's drums; the synth reads the zone here and makes its member
// channels melodic itself (BuiltinSynth). Not thread-safe: the rendering thread alone reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace aerolyre {

class SynthMpeZone {
public:
    /// The most member channels a zone has: channels 2-16.
    static constexpr int MaxMembers = 15;

    /// Reads one message as played, in order (a short message of 1-3 bytes; others change
    /// nothing). The lower zone's member count, 0-15, when the message configures it (0: the
    /// zone is closed; above 15 counts as 15); else empty. The parameter chosen by RPN 0/6
    /// stays chosen for later data entries, until another RPN or an NRPN is chosen, or the
    /// controllers (CC 121) or the whole synth (FF) are reset.
    std::optional<int> Configures(std::span<const std::uint8_t> message);

private:
    /// The manager channel's registered parameter; 127/127 for none.
    int FRpnMsb = 127;
    int FRpnLsb = 127;
};

} // namespace aerolyre
