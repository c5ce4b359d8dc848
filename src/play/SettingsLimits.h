// The settings row's values: each box's limits, its step and the value a run starts with, and
// the notes the board's span keeps within. The window's boxes, the command line and the
// settings file all take them from here. Plain C++: no Qt.
#pragma once

namespace aerolyre {

/// One box of the settings row.
struct SettingLimits {
    int lowest;
    int highest;
    int step;
    int initial; ///< the value a run starts with

    constexpr bool Holds(int value) const { return value >= lowest && value <= highest; }
};

inline constexpr SettingLimits NoteLimits{21, 118, 1, 72};
inline constexpr SettingLimits VoiceLimits{1, 128, 1, 80};
/// Steps of 2: the board spans half the range on either side of the base note.
inline constexpr SettingLimits RangeLimits{6, 72, 2, 36};
inline constexpr SettingLimits ChannelLimits{1, 16, 1, 1};

/// The base note keeps the board's span, from note − range/2 to note + range/2, within these
/// note numbers.
inline constexpr int HighestSpanNote = 118;
inline constexpr int LowestSpanNote = 15;

} // namespace aerolyre
