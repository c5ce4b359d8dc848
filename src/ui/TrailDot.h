// A trail dot: where the board was played, a small dot of a random colour on its bitmap.
#pragma once

#include "ui/Canvas.h"

namespace aerolyre {

/// Sets canvas's pen to solid, a random colour and 3 pixels wide, drawing from randomBelow
/// (a uniform whole number from 0 to its bound less 1) the blue (0-255), the green (0-169) and
/// the red (0-255) in this order; then, when X > 0 and Y < H (the board's height), draws a dot
/// around X, Y filled with the canvas's brush.
void DrawTrailDot(Canvas& canvas, int X, int Y, int H, int (*randomBelow)(int bound));

} // namespace aerolyre
