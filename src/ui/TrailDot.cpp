/*
 * Sets the pen from three random draws, then marks the spot with a small ellipse.
 */
#include "ui/TrailDot.h"

#include "ui/Color.h"

namespace aerolyre {

void DrawTrailDot(Canvas& canvas, int X, int Y, int H, int (*randomBelow)(int bound)) {
    canvas.Pen.Style = Qt::SolidLine;
    // Separate statements fix the order of the draws, which also happen when no dot is drawn.
    const int blue = randomBelow(256);
    const int green = randomBelow(170);
    const int red = randomBelow(256);
    canvas.Pen.Color = static_cast<TColor>(blue * 65536 + green * 256 + red);
    canvas.Pen.Width = 3;
    if (X > 0 && Y < H) {
        canvas.Ellipse(X - 1, Y - 1, X + 2, Y + 2);
    }
}

} // namespace aerolyre
