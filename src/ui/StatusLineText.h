// The status line's text while a note is held: the nearest semitone's name and number, the
// pitch's deviation from it and the loudness, as "Note=%s(%d %0.2f)  Vol=%d".
#pragma once

#include <QLatin1String>

#include <array>

namespace aerolyre {

/// Room for the longest status line.
using StatusLineBuffer = std::array<char, 64>;

/// The text for pitch (semitones, MIDI note numbers with fractions) and loudness 0-127, in
/// the C locale's notation whatever the user's locale, written into buffer, which the result
/// points into: it is formatted on every move while playing. The semitone is the pitch
/// rounded half upward; its name is two characters ("C ", "C#"). Throws std::length_error for
/// numbers too long for the buffer.
QLatin1String StatusLineText(StatusLineBuffer& buffer, double pitch, int loudness);

} // namespace aerolyre
