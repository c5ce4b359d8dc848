// The board's picture: a grey lane for each semitone of the range, and over the lanes the
// marks that the options ask for (labels, a scale's notes, a tuning's degrees).
#pragma once

#include "options/Options.h"
#include "ui/ImageBoard.h"

namespace aerolyre {

/// Whether the options mark more on the board than its lanes; the marks move with the base
/// note.
bool BoardMarked(const StartOptions& options);

/// Paints 2 x range lanes across the whole of board, its left end at note - range, and the
/// marks of options over them. A range of 0 or less paints nothing.
void DrawBoard(ImageBoard& board, int note, int range, const StartOptions& options);

} // namespace aerolyre
