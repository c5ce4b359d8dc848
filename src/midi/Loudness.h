// Where the board's loudness goes: the vertical position (0-127) as expression, volume,
// brightness, channel pressure, the note-on velocity, or nowhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

enum class LoudnessTarget {
    Cc11,     ///< expression, B0+ch 0B v: the default
    Cc7,      ///< volume, B0+ch 07 v
    Cc74,     ///< brightness, B0+ch 4A v
    Pressure, ///< channel pressure, D0+ch v
    Velocity, ///< the note-on's velocity, max(1, v) at the press; moves send none
    None,     ///< no loudness message at all
};

/// "cc11", "cc7", "cc74", "pressure", "velocity", "none", in the order of the enum.
const std::vector<std::string>& LoudnessTargetNames();
/// One of the names, in any case ("CC11"); nullopt for anything else.
std::optional<LoudnessTarget> ParseLoudnessTarget(std::string_view name);
std::string LoudnessTargetName(LoudnessTarget target);

} // namespace aerolyre
