/*
 * Converts between board positions, bends and pitches, and pulls pitches towards targets. SnapBend
 * chains the steps: BendPitch turns the bend into a pitch, the scale gives its nearest note,
 * SnapPitch moves part of the way there, and PitchBend turns the result back into a bend.
 */
#include "play/PitchPath.h"

#include <algorithm>
#include <cmath>

namespace aerolyre {

int PositionBend(int x, int width) {
    // With width 400, x = 100 gives 40.96 x 100 = 4096, so bend -4096; x = 400 gives 8192, which
    // the outer clamp cuts to 8191.
    x = std::clamp(x, 0, width);
    // Division first, in double precision, then cut toward zero.
    return std::clamp(static_cast<int>(std::trunc((16384.0 / width) * x)) - 8192, -8192, 8191);
}

double BendPitch(int bend, int key, int range) {
    return (bend / 8192.0) * range + key;
}

int PitchBend(double pitch, int key, int range) {
    if (range <= 0) {
        return 0;
    }
    // A pitch one semitone above the key with range 18 gives 8192 / 18 = 455.1, so bend 455.
    const double bend = std::round((pitch - key) * 8192.0 / range); // half away from zero
    return static_cast<int>(std::clamp(bend, -8192.0, 8191.0));
}

double ScaleTargets::AtOrBelow(double pitch) const {
    // Every mode has a note in each octave.
    int n = static_cast<int>(std::floor(pitch));
    // The walk ends only because the scale holds some note below.
    while (!FScale.Contains(n)) {
        --n;
    }
    return n;
}

double ScaleTargets::AtOrAbove(double pitch) const {
    int n = static_cast<int>(std::ceil(pitch));
    while (!FScale.Contains(n)) {
        ++n;
    }
    return n;
}

double ReachableTargets::Nearest(double pitch) const {
    const double nearest = FAll.Nearest(pitch);
    // With semitone targets and FHigh 74.4, pitch 75 has its nearest at 75, out of reach, so 74 is
    // returned if FLow allows it.
    if (nearest > FHigh) {
        // None lies between the pitch and the high end: the reachable one nearest is below.
        if (const double below = FAll.AtOrBelow(FHigh); below >= FLow) {
            return below;
        }
    } else if (nearest < FLow) {
        if (const double above = FAll.AtOrAbove(FLow); above <= FHigh) {
            return above;
        }
    }
    return nearest;
}

int NearestKey(double pitch) {
    return static_cast<int>(std::clamp(std::floor(pitch + 0.5), 0.0, 127.0));
}

double SnapPitch(double played, double target, int percent) {
    const double s =
        std::clamp(percent, 0, HighestSnapPercent) / static_cast<double>(HighestSnapPercent);
    return played + s * (target - played);
}

int SnapBend(int bend, int note, int range, const Scale& scale, int percent) {
    if (percent <= 0 || range <= 0) {
        return bend;
    }
    const double played = BendPitch(bend, note, range);
    return PitchBend(SnapPitch(played, scale.Nearest(played), percent), note, range);
}

} // namespace aerolyre
