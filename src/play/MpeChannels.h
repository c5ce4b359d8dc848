// The member channels of an MPE lower zone, handed out to notes: each new note takes the
// channel left free longest, so that a note's release tail is not cut by the next note, and
// when every member channel is in use the oldest note gives its channel up.
#pragma once

#include <cstdint>
#include <vector>

namespace aerolyre {

/// Channel 1 (index 0) manages the zone; channels 2-16 (1-15) play the notes.
inline constexpr int MpeManagerChannel = 0;
inline constexpr int MpeFirstMemberChannel = 1;
inline constexpr int MpeMemberCount = 15;
/// The MPE configuration message is RPN 6 on the manager channel; its value is the number of
/// member channels.
inline constexpr std::uint8_t MpeConfigurationRpnMsb = 0;
inline constexpr std::uint8_t MpeConfigurationRpnLsb = 6;

class MpeChannels {
public:
    struct Taken {
        int channel; ///< 1-15
        /// The channel was in use: its note must be ended before the new one starts there.
        bool stolen;
    };

    /// Every member channel free, channel 1 first.
    MpeChannels();

    /// A member channel for a new note: the one left free longest; when all 15 are in use,
    /// the one taken longest ago, marked stolen.
    Taken Take();
    /// Gives back channel, freed now. A channel not in use (or outside 1-15) changes nothing.
    void Free(int channel);
    /// Every member channel free again, channel 1 first.
    void Reset();
    /// How many member channels are in use, 0-15.
    int InUse() const { return static_cast<int>(FInUse.size()); }

private:
    /// Free channels, the one freed longest ago first.
    std::vector<int> FFree;
    /// Channels in use, the one taken longest ago first.
    std::vector<int> FInUse;
};

} // namespace aerolyre
