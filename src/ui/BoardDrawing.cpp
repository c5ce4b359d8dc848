/*
 * Paints the board in two passes: grey lanes straight onto its canvas, then, if BoardMarked finds
 * more to show, labels, scale and tuning lines gathered in one LaneMarks and drawn over them.
 */
#include "ui/BoardDrawing.h"

#include "ui/Color.h"
#include "ui/LaneMarks.h"

#include <cstdint>

namespace aerolyre {

namespace {

/// Edge k of n lanes across width pixels, in whole numbers so that the last edge is width.
int LaneEdge(int k, int width, int n) {
    // The product is taken in 64 bits, so it cannot overflow an int before the division. With 100
    // pixels and 24 lanes, edge 1 is 4 and edge 24 is 100.
    return static_cast<int>(std::int64_t{k} * width / n);
}

} // namespace

bool BoardMarked(const StartOptions& options) {
    return options.labels || !options.scale.IsChromatic() || options.tuning;
}

void DrawBoard(ImageBoard& board, int note, int range, const StartOptions& options) {
    Canvas& canvas = board.GetCanvas();
    canvas.Pen.Style = Qt::SolidLine;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clWhite;
    canvas.Brush.Color = StringToColor("$dddddd");
    const int n = 2 * range;
    const int W = board.width();
    const int H = board.height();
    for (int i = 0; i < n; ++i) {
        canvas.Rectangle(LaneEdge(i, W, n), 0, LaneEdge(i + 1, W, n), H);
    }
    // The edge loop below also runs for i = 0 when n is 0, and LaneEdge would then divide by zero.
    if (n <= 0 || !BoardMarked(options)) {
        return;
    }
    LaneMarks marks;
    marks.lowestNote = note - range;
    for (int i = 0; i <= n; ++i) {
        marks.edges.push_back(LaneEdge(i, W, n));
    }
    marks.height = H;
    marks.scale = &options.scale;
    marks.labels = options.labels;
    if (options.tuning) {
        const TuningPitches pitches(*options.tuning,
                                    options.keyboardMapping ? &*options.keyboardMapping : nullptr);
        marks.tuned = true;
        marks.degrees = pitches.Within(note - range, note + range, W);
    }
    board.DrawOnBitmap([&marks](QImage& bitmap) { DrawLaneMarks(bitmap, marks); });
}

} // namespace aerolyre
