// The settings sequence: the messages that put channels into the settings, for the output in use
// at each change of the settings, and for a receiver that has heard nothing yet (the start of a
// take, a peer that connects while playing). One function builds both from the state the core
// keeps; nothing is read back from the output. Notes are not part of it: a note held goes on,
// and its note-off comes when it ends. Plain C++: no Qt.
#pragma once

#include "midi/MidiOut.h"

#include <optional>
#include <vector>

namespace aerolyre {

/// One channel's settings as the receiver should have them.
struct ChannelState {
    int channel = 0;   ///< 0-15
    int program = 0;   ///< 0-127
    int bendRange = 0; ///< semitones, 0-127: the pitch-bend sensitivity (RPN 0/0)
    int bend = 0;      ///< -8192..8191, 0 the centre
    /// The loudness controller's last message on the channel, if the loudness goes to one.
    std::optional<TMidiShortMsg> loudness;
};

/// The output's state, and what a change of the settings leaves behind.
struct OutputState {
    /// MPE: the lower zone's member count (1-15); empty without MPE.
    std::optional<int> mpeMembers;
    /// The channels in use, each set up in this order.
    std::vector<ChannelState> channels;
    /// A change only: channels that the settings leave while notes sound there, whose notes
    /// end first, and whether an MPE zone was closed (its member count set to 0).
    std::vector<int> channelsLeft;
    bool zoneClosed = false;
};

/// Who hears the sequence.
enum class Receiver {
    /// The output in use, at a change of the settings (and the first settings): all-notes-off
    /// on each channel left; the MPE zone closed and (with MPE) configured, RPN 0/6 on
    /// channel 1; then for each channel in use all-notes-off, the program change, the bend
    /// range (RPN 0/0 by controllers 101, 100 and 6 alone) and the bend.
    InUse,
    /// A receiver that has heard nothing: the MPE zone's configuration, then for each channel
    /// its program change, the bend range, the bend and the loudness controller's last
    /// message. Each RPN is closed by the null parameter number (101 and 100 set to 127), so
    /// that a later data entry changes nothing. Nothing is ended: the receiver has no notes.
    New,
};

/// The settings sequence of state for receiver. Values are taken as they are; out-of-range
/// values make messages that TMidiOut refuses.
std::vector<TMidiShortMsg> SettingsSequence(const OutputState& state, Receiver receiver);

} // namespace aerolyre
