// The pitch path: where on the board a position lies, as the bend sent, and how far the snap
// pulls it towards the nearest note of the scale.
#pragma once

#include "base/Scale.h"

namespace aerolyre {

/// The bend of horizontal position x on a board width pixels wide (width >= 1): x kept within
/// 0..width, then trunc((16384.0 / width) x x) - 8192 kept within -8192..8191. The left end
/// gives -8192 (range semitones below the base note), the right end 8191.
int PositionBend(int x, int width);

/// The bend that the pitch snap sends for a played bend. p = note + bend / 8192 x range is the
/// played pitch and t the note of scale nearest to it; the pitch sent is p + s x (t - p) with
/// s = percent / 100, as a bend rounded half away from zero and kept within -8192..8191.
/// percent 0 gives bend unchanged; range is half the range setting, 1 or more (0 gives bend
/// unchanged).
int SnapBend(int bend, int note, int range, const Scale& scale, int percent);

} // namespace aerolyre
