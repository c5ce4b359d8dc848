// What the board shows beyond its grey lanes, when asked: the lines of notes outside the scale
// drawn faint, and each line's note name at the top; or, with a tuning, every semitone line
// faint and a white line at each of the tuning's degrees, named by degree and period. It
// draws over lanes already painted.
#pragma once

#include "base/Scale.h"
#include "tuning/TuningPitches.h"

#include <QImage>

#include <vector>

namespace aerolyre {

struct LaneMarks {
    /// Pitch of the board's left end (line 0); line i is lowestNote + i.
    int lowestNote = 0;
    /// Lane edges from the left end to the right end: lines 0 .. edges.size()-1.
    std::vector<int> edges;
    /// The board's height in logical pixels.
    int height = 0;
    const Scale* scale = nullptr;
    bool labels = false;
    /// With a tuning: true, and the degrees to draw, by pitch (TuningPitches::Within, which
    /// keeps them MinDegreeLineGap columns apart).
    bool tuned = false;
    std::vector<TuningPitches::Degree> degrees;
};

/// Rows at the top that the labels take; the rows below are left as the lanes are, but for
/// the faint lines of notes outside the scale.
inline constexpr int LabelBandHeight = 22;

/// Draws marks over the lanes in bitmap; marks are in logical pixels, drawn at the bitmap's
/// devicePixelRatio. Lines between lanes are two columns wide (the last of one lane, the first
/// of the next); the end lines one. A degree lies at the column whose position plays its
/// pitch (BoardColumn), drawn as a line between lanes there; a degree's label that would
/// overlap another label is left out. Nothing outside the bitmap is drawn.
void DrawLaneMarks(QImage& bitmap, const LaneMarks& marks);

} // namespace aerolyre
