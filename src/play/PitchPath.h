// The pitch path: where on the board a position lies, as a bend and as a pitch, and how far the
// snap pulls a pitch towards its target, the nearest note of the scale. Pitches are in
// semitones on MIDI's note numbers, with fractions (72.5 lies half-way from C5 to C#5).
#pragma once

#include "base/Scale.h"

namespace aerolyre {

/// The bend of horizontal position x on a board width pixels wide (width >= 1): x kept within
/// 0..width, then trunc((16384.0 / width) x x) - 8192 kept within -8192..8191. The left end
/// gives -8192 (range semitones below the base note), the right end 8191.
int PositionBend(int x, int width);

/// The pitch that bend (-8192..8191) sounds from key with a bend range of range semitones:
/// (bend / 8192) x range + key.
double BendPitch(int bend, int key, int range);

/// The bend that sounds pitch from key with a bend range of range semitones (1 or more; 0
/// gives 0): rounded half away from zero, kept within -8192..8191. PitchBend(BendPitch(b, k,
/// r), k, r) is b.
int PitchBend(double pitch, int key, int range);

/// The MIDI key nearest to pitch (a half goes up), kept within 0-127.
int NearestKey(double pitch);

/// The pitches that the snap (and what else pulls a pitch in tune) aims at.
class PitchTargets {
public:
    virtual ~PitchTargets() = default;
    /// The target nearest to pitch; of two at the same distance, the lower.
    virtual double Nearest(double pitch) const = 0;
    /// The highest target at or below pitch, and the lowest at or above it; -inf or +inf when
    /// there is none.
    virtual double AtOrBelow(double pitch) const = 0;
    virtual double AtOrAbove(double pitch) const = 0;
};

/// The notes of a scale.
class ScaleTargets final : public PitchTargets {
public:
    explicit ScaleTargets(Scale scale) : FScale(std::move(scale)) {}
    double Nearest(double pitch) const override { return FScale.Nearest(pitch); }
    double AtOrBelow(double pitch) const override;
    double AtOrAbove(double pitch) const override;

private:
    Scale FScale;
};

/// The targets that a note can sound, from low to high: the nearest of those to a pitch;
/// where none lies within, the nearest of all. A board's note that keeps its key reaches only
/// as far as the bend goes.
class ReachableTargets final : public PitchTargets {
public:
    /// all must outlive this object.
    ReachableTargets(const PitchTargets& all, double low, double high)
        : FAll(all), FLow(low), FHigh(high) {}
    double Nearest(double pitch) const override;
    double AtOrBelow(double pitch) const override { return FAll.AtOrBelow(pitch); }
    double AtOrAbove(double pitch) const override { return FAll.AtOrAbove(pitch); }

private:
    const PitchTargets& FAll;
    double FLow;
    double FHigh;
};

/// The strongest snap, in percent: every pitch on its target.
inline constexpr int HighestSnapPercent = 100;

/// The pitch that the snap sends for a played pitch: played + s x (target - played) with
/// s = percent / HighestSnapPercent (kept within 0..1).
double SnapPitch(double played, double target, int percent);

/// The bend that the pitch snap sends for a played bend: SnapPitch of the played pitch p =
/// note + bend / 8192 x range towards the note of scale nearest to p, as a bend
/// (PitchBend). percent 0 gives bend unchanged; range is half the range setting, 1 or more
/// (0 gives bend unchanged).
int SnapBend(int bend, int note, int range, const Scale& scale, int percent);

} // namespace aerolyre
