// A keyboard mapping as a Scala .kbm file gives it: which key carries degree 0 of a tuning,
// and the key that sounds at a given frequency, besides the pattern that maps keys to
// degrees. Plain C++: no Qt.
#pragma once

#include "tuning/ScalaText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

struct KeyboardMapping {
    /// The file it was read from, as named.
    std::string file;
    /// Keys in one repetition of the pattern; 0: every key the next degree (a linear map).
    int size = 0;
    /// The keys retuned, 0-127.
    int firstKey = 0;
    int lastKey = 127;
    /// The key that carries the pattern's first entry, degree 0 in a linear map; 0-127.
    int middleKey = 60;
    /// The key that sounds at referenceHz; 0-127.
    int referenceKey = 69;
    double referenceHz = 440.0;
    /// The degree that one repetition of the pattern moves up by.
    int octaveDegree = 12;
    /// The pattern's entries from the middle key up: a degree, or none for a key left
    /// unmapped ("x"). Keys past the last entry are unmapped.
    std::vector<std::optional<int>> entries;

    /// The degree that key carries: key - middleKey in a linear map, else the pattern's
    /// entry for it plus octaveDegree for each repetition up (less for each down). Empty for
    /// an unmapped key.
    std::optional<long long> DegreeOf(int key) const;
};

/// Reads text in the Scala .kbm format: comments ("!" first on the line), then seven values,
/// one per line: the pattern's size, the first and last key retuned, the middle key, the
/// reference key, its frequency in Hz (a number above 0, such as 440.0) and the octave
/// degree; then up to size entries, each a degree (0 or more) or "x". Spaces and tabs before
/// a value are skipped, whatever follows it after a space or tab is ignored, and empty lines
/// after the last value are too. A missing value, one that is no number or lies outside its
/// range, more entries than the size, and a reference key that carries no degree are errors,
/// as "FILE:LINE: reason".
ReadResult<KeyboardMapping> ParseKeyboardMapping(std::string_view text, const std::string& file);

/// ParseKeyboardMapping of file's content; a file that cannot be read is an error
/// "FILE: reason".
ReadResult<KeyboardMapping> ReadKeyboardMapping(const std::string& file);

} // namespace aerolyre
