// Rounding a held note in tune over time while its vibrato stays. The played pitch's centre
// follows it slowly, too slowly to move with a vibrato; the target is the one nearest to that
// centre; an offset carries the pitch by the centre's distance to the target over the time the
// player chooses, and lets go while the centre moves fast, so that slides pass through every
// pitch. One object per note. Plain C++: no Qt; the time of each call is given.
#pragma once

#include "play/PitchPath.h"

#include <chrono>
#include <optional>

namespace aerolyre {

/// How notes round: ms, the offset's time constant in milliseconds (0: no rounding over time,
/// else 1 to Rounding::HighestMs), and initial: each note starts exactly on its target.
struct RoundingChoice {
    int ms = 0;
    bool initial = false;
};

class Rounding {
public:
    using Time = std::chrono::steady_clock::time_point;

    /// Each of the centre's two smoothing stages (in a row, in seconds). Together they pass a
    /// 4 Hz vibrato at under 14 % of its depth (8 Hz: under 4 %), so that the target holds
    /// still under it, and the centre still follows a slide 0.2 s behind, knowing one of 10
    /// semitones a second for a slide within 0.1 s. A shorter time constant shortens the
    /// stages to it: a note that rounds that fast keeps no vibrato anyway, and after a slide
    /// it lands within a few of its time constants instead of waiting for the slow centre.
    static constexpr double CentreSeconds = 0.1;
    /// A centre moving faster than this, in semitones a second, is a slide and the offset lets
    /// go. A vibrato moves the centre at up to 3.4 semitones a second per semitone of swing
    /// either way at 4 Hz (2.9 at 5 Hz): vibratos up to about +-55 cents at 4 Hz (+-70 at
    /// 5 Hz) stay held notes.
    static constexpr double SlideSpeed = 2.0;
    /// How far past the half-way point between the target and another the centre must go,
    /// in semitones, before that other one becomes the target: a centre that wanders around
    /// the half-way point keeps its note.
    static constexpr double Hysteresis = 0.10;
    /// The offset has settled within this of where it is going, in semitones (half a cent),
    /// and the centre within this of the pitch: the rest of the way is taken at once and no
    /// further ticks are needed.
    static constexpr double SettledWithin = 0.005;
    /// Without rounding over time, the time constant (in seconds) in which the initial
    /// rounding's offset lets go in a slide.
    static constexpr double ReleaseSeconds = 0.1;
    /// The longest time constant a player may choose, in milliseconds: a note rounds within
    /// a few seconds at most.
    static constexpr int HighestMs = 2000;

    /// A note that does not round.
    Rounding() = default;
    /// A note that rounds as choice says; ms is kept within 0..HighestMs.
    explicit Rounding(RoundingChoice choice);

    /// Whether it changes any pitch: rounding over time or initial rounding is on.
    bool Active() const;

    /// The pitch to send for played at now (semitones on MIDI's note numbers). Inactive, it is
    /// played. The first call starts the note there: on its target with initial rounding,
    /// else as played. After that, the pointer is taken to have stayed at the last pitch until
    /// now, and a move carries the pitch sent at most as far as the pointer went, and never
    /// the other way: the rounding's own motion goes out with the ticks.
    double Play(Time now, double played, const PitchTargets& targets);

    /// The pitch to send at now with the pointer where it was last played; empty before the
    /// first Play and once settled (the tick that settles gives the settled pitch).
    std::optional<double> Tick(Time now, const PitchTargets& targets);

    /// True when ticks would change nothing: not started, inactive, or settled until the next
    /// move.
    bool Settled() const { return FSettled; }

    /// The target the note rounds towards (meaningful once started).
    double Target() const { return FTarget; }

private:
    /// The centre's stages, in seconds: CentreSeconds, or the time constant when shorter.
    double Stage() const;
    /// Time passes up to now with the pitch held: the centre, the target and the offset move.
    void Advance(Time now, const PitchTargets& targets);
    /// Where the offset is going: nothing in a slide, else the centre's distance to the target,
    /// or (without rounding over time) the offset as it stands.
    double Goal() const;
    /// Once close enough to rest, takes the rest of the way at once; sets FSettled.
    void SettleWhenClose();

    RoundingChoice FChoice;
    bool FStarted = false;
    bool FSettled = true;
    Time FLast{};
    double FPlayed = 0;
    /// The centre: the first smoothing stage, then the second, which is the centre itself.
    double FSmoothed = 0;
    double FCentre = 0;
    double FTarget = 0;
    double FOffset = 0;
};

} // namespace aerolyre
