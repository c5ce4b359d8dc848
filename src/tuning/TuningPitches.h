// Where a tuning's degrees lie on MIDI's pitches (semitones on note numbers, with fractions):
// degree 0 on note 60 as twelve-tone equal temperament tunes it, or, with a keyboard
// mapping, where the mapping's reference key sounds at its reference frequency (note 69 is
// 440 Hz). Degree d of period m lies at degree 0 + m periods + the tuning's pitch of d.
// Plain C++: no Qt.
#pragma once

#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"

#include <optional>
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
    /// The lowest degree at or above pitch (of two at the same pitch, the lower degree);
    /// empty when none can be told (pitch some 10^15 periods or more from degree 0). Degrees
    /// that far from their period's degree 0 are left out.
    std::optional<Degree> AtOrAbove(double pitch) const;
    /// The highest degree at or below pitch; empty as for AtOrAbove.
    std::optional<Degree> AtOrBelow(double pitch) const;
    /// The degrees from low to high (both included) that a board columns pixels wide across
    /// them draws as lines, by pitch, no two closer than MinDegreeLineGap columns (BoardColumn):
    /// degree 0 in each period first, the lowest, then each next one that far from the last;
    /// then every other degree, the lowest first, whose column lies that far from the last line
    /// before it and from the next degree 0's. So at most columns / MinDegreeLineGap + 1 of
    /// them, however dense the tuning; none when columns is not above 0 or high does not lie
    /// above low.
    std::vector<Degree> Within(double low, double high, int columns) const;

private:
    /// A degree's place within a period: residue semitones above the period's degree 0
    /// (0 up to the period), the tuning's pitch of the degree being shift periods above that.
    struct Place {
        double residue;
        int degree;
        long long shift;
    };

    double FZero = 60;
    double FPeriod = 12;
    /// Semitones above degree 0 of degrees 0 to N-1; the first is 0.
    std::vector<double> FOffsets;
    /// Each degree's place, by residue.
    std::vector<Place> FPlaces;
};

/// The fewest columns between two degree lines on a board: each line is two columns wide, so
/// closer ones would merge.
inline constexpr int MinDegreeLineGap = 2;

/// The column of a board columns pixels wide from pitch low to high whose position plays
/// pitch (a degree on a semitone lies on the semitone's line): from 0 at low to columns at
/// high; below 0 or beyond columns for a pitch outside. high must lie above low.
int BoardColumn(double pitch, double low, double high, int columns);

} // namespace aerolyre
