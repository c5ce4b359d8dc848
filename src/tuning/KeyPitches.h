// What each MIDI key sounds: its own note without a tuning, else the pitch that the tuning gives
// it as a Scala keyboard mapping places the degrees (a linear map from key 60, degree 0 on note
// 60, without a mapping): the key's degree counted from the middle key through the mapping's
// pattern, the pattern repeating by its octave degree, and the reference key at its frequency.
// Plain C++: no Qt.
#pragma once

#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"
#include "tuning/TuningPitches.h"

#include <optional>

namespace aerolyre {

class KeyPitches {
public:
    /// tuning and mapping may be null; a mapping goes with a tuning only. Both are copied.
    KeyPitches(const Tuning* tuning, const KeyboardMapping* mapping);

    /// The pitch of key in semitones on MIDI's note numbers (with fractions); empty for a key
    /// outside 0-127, and for one the mapping leaves unmapped ("x", past the pattern's entries,
    /// or outside its first to last key).
    std::optional<double> Pitch(int key) const;

private:
    std::optional<TuningPitches> FPitches;
    int FDegrees = 12;
    std::optional<KeyboardMapping> FMapping;
};

} // namespace aerolyre
