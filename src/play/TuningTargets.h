// What the snap aims at with a tuning: the degree nearest to the pitch. Plain C++: no Qt.
#pragma once

#include "play/PitchPath.h"
#include "tuning/TuningPitches.h"

#include <limits>

namespace aerolyre {

class TuningTargets final : public PitchTargets {
public:
    explicit TuningTargets(TuningPitches pitches) : FPitches(std::move(pitches)) {}
    double Nearest(double pitch) const override { return FPitches.Nearest(pitch); }
    double AtOrBelow(double pitch) const override {
        const auto degree = FPitches.AtOrBelow(pitch);
        return degree ? degree->pitch : -std::numeric_limits<double>::infinity();
    }
    double AtOrAbove(double pitch) const override {
        const auto degree = FPitches.AtOrAbove(pitch);
        return degree ? degree->pitch : std::numeric_limits<double>::infinity();
    }

private:
    TuningPitches FPitches;
};

} // namespace aerolyre
