// The loudness path: the vertical position (or a pen's pressure) as a value 0-127, the message
// that carries it to the chosen target, and the value each target rests at.
#pragma once

#include "base/Loudness.h"
#include "midi/MidiOut.h"

#include <optional>

namespace aerolyre {

/// The loudness of vertical position y on a board height pixels high (height >= 1): y kept
/// within 0..height, then trunc((128.0 / height) x (height - y)), 127 at most: the top 127,
/// the bottom 0.
int PositionLoudness(int y, int height);

/// A pen's pressure, 0-1 (kept within), as a loudness 0-127, rounded.
int PressureLoudness(double pressure);

/// The message that sends value (0-127) to target on channel (0-15); none for the targets
/// that have no message of their own (velocity, none).
std::optional<TMidiShortMsg> LoudnessMessage(LoudnessTarget target, int channel, int value);

/// The value a receiver starts with: full expression (127), the usual volume (100), the
/// filter half open (64), no pressure (0); 127 for the targets without a message.
int RestingLoudness(LoudnessTarget target);

} // namespace aerolyre
