// Where a tuning's degrees lie on MIDI's pitches (semitones on note numbers, with fractions):
// degree 0 on note 60 as twelve-tone equal temperament tunes it, or, with a keyboard
// mapping, where the mapping's reference key sounds at its reference frequency (note 69 is
// 440 Hz). Degree d of period m lies at degree 0 + m periods + the tuning's pitch of d.
// Plain C++: no Qt.
#pragma once

#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"

#include <cstddef>
#include <vector>

namespace aerolyre {

class TuningPitches {
public:
    /// mapping may be null: degree 0 on note 60.
    TuningPitches(const Tuning& tuning, const KeyboardMapping* mapping);

    /// One degree on the board.
    struct Degree {
        double pitch = 0;
        int degree = 0;       ///< 0 to N-1
        long long period = 0; ///< periods up from degree 0's place (down when negative)
    };

    /// The pitch of degree 0 in period 0.
    double DegreeZero() const { return FZero; }
    /// The period in semitones, above 0.
    double Period() const { return FPeriod; }
    /// The pitch of degree (0 to N-1) in period.
    double Pitch(int degree, long long period) const;
    /// The degree's pitch nearest to pitch; of two at the same distance, the lower.
    double Nearest(double pitch) const;
    /// The highest degree's pitch at or below pitch, and the lowest at or above it.
    double AtOrBelow(double pitch) const;
    double AtOrAbove(double pitch) const;
    /// The degrees from low to high (both included), by pitch; at most limit of them (more
    /// could not be told apart on a board limit pixels wide).
    std::vector<Degree> Within(double low, double high, std::size_t limit) const;

private:
    double FZero = 60;
    double FPeriod = 12;
    /// Semitones above degree 0 of degrees 0 to N-1; the first is 0.
    std::vector<double> FOffsets;
};

} // namespace aerolyre
