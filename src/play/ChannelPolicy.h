// Which channel a new note plays on: one channel, which the newest note takes, or the member
// channels of an MPE lower zone, each note on the member free longest. Plain C++: no Qt.
#pragma once

#include "play/MpeChannels.h"

#include <memory>
#include <vector>

namespace aerolyre {

class ChannelPolicy {
public:
    struct Taken {
        int channel; ///< 0-15
        /// Another note sounds on the channel and must end before the new one starts there.
        bool stolen;
    };

    virtual ~ChannelPolicy() = default;

    /// The channels in use, which the settings go to, in order.
    virtual std::vector<int> Channels() const = 0;
    /// A channel for a new note.
    virtual Taken Take() = 0;
    /// Gives channel back; a channel not taken changes nothing.
    virtual void Free(int channel) = 0;
    /// No channel is free for a note struck again while the old one sounds on: it is struck
    /// again on its own channel.
    virtual bool Full() const = 0;
    /// Whether every note plays on one channel (and the board's buttons share one note).
    virtual bool OneChannel() const = 0;
};

/// Every note on channel (0-15).
std::unique_ptr<ChannelPolicy> MakeOneChannel(int channel);
/// An MPE lower zone: manager channel 1 (0) and the members 2-16 (1-15); each note takes the
/// member left free longest, and when all are busy the one taken longest ago (stolen).
std::unique_ptr<ChannelPolicy> MakeMpeZone();

} // namespace aerolyre
