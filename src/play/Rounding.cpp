#include "play/Rounding.h"

#include <algorithm>
#include <cmath>

namespace aerolyre {

Rounding::Rounding(RoundingChoice choice) : FChoice(choice) {
    FChoice.ms = std::clamp(FChoice.ms, 0, HighestMs);
}

double Rounding::Stage() const {
    return FChoice.ms > 0 ? std::min(CentreSeconds, FChoice.ms / 1000.0) : CentreSeconds;
}

bool Rounding::Active() const {
    return FChoice.ms > 0 || FChoice.initial;
}

double Rounding::Play(Time now, double played, const PitchTargets& targets) {
    if (!Active()) {
        return played;
    }
    if (!FStarted) {
        FStarted = true;
        FLast = now;
        FPlayed = played;
        FSmoothed = played;
        FCentre = played;
        FTarget = targets.Nearest(played);
        FOffset = FChoice.initial ? FTarget - played : 0.0;
        SettleWhenClose();
        return FPlayed + FOffset;
    }
    const double before = FOffset;
    Advance(now, targets);
    const double step = played - FPlayed;
    FPlayed = played;
    if (step != 0) {
        // The offset may only take back part of the move: the pitch sent never jumps ahead of
        // the pointer, nor against it.
        FOffset = before + std::clamp(FOffset - before, std::min(0.0, -step), std::max(0.0, -step));
    }
    SettleWhenClose();
    return FPlayed + FOffset;
}

std::optional<double> Rounding::Tick(Time now, const PitchTargets& targets) {
    if (!FStarted || FSettled) {
        return std::nullopt;
    }
    Advance(now, targets);
    SettleWhenClose();
    return FPlayed + FOffset;
}

void Rounding::Advance(Time now, const PitchTargets& targets) {
    // A clock that steps back gives no time.
    const double dt = std::max(0.0, std::chrono::duration<double>(now - FLast).count());
    FLast = now;
    if (dt == 0) {
        return;
    }
    // Two equal smoothing stages with the pitch held over dt, solved exactly, so that the
    // centre does not depend on how often it is asked.
    const double x = dt / Stage();
    const double decay = std::exp(-x);
    const double smoothed = FPlayed + (FSmoothed - FPlayed) * decay;
    FCentre = FPlayed + (FCentre - FPlayed) * decay + (FSmoothed - FPlayed) * x * decay;
    FSmoothed = smoothed;

    // A target that is no longer one (the scale changed) gives way at once.
    const double nearest = targets.Nearest(FCentre);
    if (nearest != FTarget &&
        (std::abs(FCentre - FTarget) - std::abs(FCentre - nearest) > 2 * Hysteresis ||
         targets.Nearest(FTarget) != FTarget)) {
        FTarget = nearest;
    }

    const double seconds = FChoice.ms > 0 ? FChoice.ms / 1000.0 : ReleaseSeconds;
    const double goal = Goal();
    FOffset = goal + (FOffset - goal) * std::exp(-dt / seconds);
}

double Rounding::Goal() const {
    // The centre's speed is the two stages' difference over one stage's time.
    const double speed = (FSmoothed - FCentre) / Stage();
    if (std::abs(speed) > SlideSpeed) {
        return 0;
    }
    return FChoice.ms > 0 ? FTarget - FCentre : FOffset;
}

void Rounding::SettleWhenClose() {
    const bool centreArrived = std::abs(FCentre - FPlayed) <= SettledWithin &&
                               std::abs(FSmoothed - FPlayed) <= SettledWithin;
    const bool close =
        std::abs(Goal() - FOffset) <= SettledWithin && (FChoice.ms == 0 || centreArrived);
    if (!close) {
        FSettled = false;
        return;
    }
    if (FChoice.ms > 0) {
        FSmoothed = FPlayed;
        FCentre = FPlayed;
    }
    FOffset = Goal();
    FSettled = true;
}

} // namespace aerolyre
