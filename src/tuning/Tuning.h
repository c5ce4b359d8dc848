// A tuning as a Scala file (.scl) gives it: a description and N pitches above degree 0
// (1/1, implied), the last of which is the period after which the degrees repeat (often
// 2/1, the octave; any interval above 1/1 may be one, such as 3/1). Plain C++: no Qt.
#pragma once

#include "tuning/ScalaText.h"

#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

struct Tuning {
    /// The file it was read from, as named.
    std::string file;
    /// The file's description line; may be empty.
    std::string description;
    /// Degrees 1 to N in cents above degree 0, as the file lists them; the last, the period,
    /// lies above 0. Others may lie anywhere, also below degree 0 or beyond the period.
    std::vector<double> cents;

    /// N, the number of degrees in a period (1 or more).
    int Size() const { return static_cast<int>(cents.size()); }
    double PeriodCents() const { return cents.back(); }
};

/// Reads text in the Scala format: comments ("!" first on the line), then the description
/// (the first other line, taken as it is, perhaps empty), the number of notes N, then N
/// pitches, one per line, each a number of cents when it holds a "." ("386.31", "-5.0"), else
/// a ratio "a/b" or a whole number "n" (n/1). Spaces and tabs before a value are skipped;
/// whatever follows it after a space or tab is ignored, and so is every line after the N
/// pitches. A missing count, a count of 0, fewer pitches than N, a pitch that is no number,
/// a ratio that is negative, zero or divides by zero, and a period (the last pitch) that does
/// not lie above 1/1 are errors, as "FILE:LINE: reason".
ReadResult<Tuning> ParseTuning(std::string_view text, const std::string& file);

/// ParseTuning of file's content; a file that cannot be read is an error "FILE: reason".
ReadResult<Tuning> ReadTuning(const std::string& file);

/// The cents of the ratio numerator/denominator: 1200 x log2(numerator / denominator).
double RatioCents(unsigned long long numerator, unsigned long long denominator);

} // namespace aerolyre
