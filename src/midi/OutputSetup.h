// The messages that bring a receiver that has heard nothing yet to the state the output is in:
// the start of a take, and a peer that connects to the virtual port while playing. Notes are
// not part of it: a note held goes on, and its note-off comes when it ends. Plain C++: no Qt.
#pragma once

#include "midi/MidiOut.h"

#include <optional>
#include <vector>

namespace aerolyre {

/// One channel's state.
struct ChannelSetup {
    int channel = 0;   ///< 0-15
    int program = 0;   ///< 0-127
    int bendRange = 0; ///< semitones, 0-127: the pitch-bend sensitivity (RPN 0/0)
    int bend = 0;      ///< -8192..8191, 0 the centre
    /// The loudness controller's last message on the channel, if the loudness goes to one.
    std::optional<TMidiShortMsg> loudness;
};

struct OutputSetup {
    /// MPE: the lower zone's member count (1-15); empty without MPE.
    std::optional<int> mpeMembers;
    /// The channels in use, each set up in this order.
    std::vector<ChannelSetup> channels;
};

/// In order: the MPE zone configuration (RPN 0/6 on channel 1) when there is one, then for each
/// channel its program change, the bend range (RPN 0/0) and the null parameter number that
/// closes it (101 and 100 set to 127), the bend, and the loudness controller's message.
/// Values are taken as they are; out-of-range values make messages that TMidiOut refuses.
std::vector<TMidiShortMsg> SetupMessages(const OutputSetup& setup);

} // namespace aerolyre
