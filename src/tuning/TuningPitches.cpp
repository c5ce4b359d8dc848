#include "tuning/TuningPitches.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aerolyre {

namespace {

// MIDI note 69 sounds 440 Hz; a semitone is a twelfth of an octave.
constexpr double ReferenceNote = 69;
constexpr double ReferenceHz = 440;

} // namespace

TuningPitches::TuningPitches(const Tuning& tuning, const KeyboardMapping* mapping)
    : FPeriod(tuning.PeriodCents() / 100), FOffsets{0} {
    for (int d = 1; d < tuning.Size(); ++d) {
        FOffsets.push_back(tuning.cents[static_cast<std::size_t>(d - 1)] / 100);
    }
    FZero = 60;
    if (mapping != nullptr) {
        // The reference key's degree (a linear map when it carries none) sounds at the
        // reference frequency.
        const long long degree = mapping->DegreeOf(mapping->referenceKey)
                                     .value_or(mapping->referenceKey - mapping->middleKey);
        const auto n = static_cast<long long>(FOffsets.size());
        const long long period = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
        const double above = Pitch(static_cast<int>(degree - period * n), period) - FZero;
        FZero = ReferenceNote + 12 * std::log2(mapping->referenceHz / ReferenceHz) - above;
    }
}

double TuningPitches::Pitch(int degree, long long period) const {
    return FZero + static_cast<double>(period) * FPeriod +
           FOffsets.at(static_cast<std::size_t>(degree));
}

double TuningPitches::Nearest(double pitch) const {
    double best = pitch;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const double offset : FOffsets) {
        // The period that brings this degree nearest, and its neighbours against rounding.
        const double middle = std::round((pitch - FZero - offset) / FPeriod);
        for (const double m : {middle - 1, middle, middle + 1}) {
            const double candidate = FZero + m * FPeriod + offset;
            const double distance = std::abs(candidate - pitch);
            if (distance < bestDistance || (distance == bestDistance && candidate < best)) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

double TuningPitches::AtOrBelow(double pitch) const {
    double best = -std::numeric_limits<double>::infinity();
    for (const double offset : FOffsets) {
        // The period that brings this degree just below, and the one above against rounding.
        const double m = std::floor((pitch - FZero - offset) / FPeriod);
        for (const double period : {m, m + 1}) {
            const double candidate = FZero + period * FPeriod + offset;
            if (candidate <= pitch) {
                best = std::max(best, candidate);
            }
        }
    }
    return best;
}

double TuningPitches::AtOrAbove(double pitch) const {
    double best = std::numeric_limits<double>::infinity();
    for (const double offset : FOffsets) {
        const double m = std::ceil((pitch - FZero - offset) / FPeriod);
        for (const double period : {m - 1, m}) {
            const double candidate = FZero + period * FPeriod + offset;
            if (candidate >= pitch) {
                best = std::min(best, candidate);
            }
        }
    }
    return best;
}

std::vector<TuningPitches::Degree> TuningPitches::Within(double low, double high,
                                                         std::size_t limit) const {
    std::vector<Degree> degrees;
    for (std::size_t d = 0; d < FOffsets.size() && degrees.size() < limit; ++d) {
        const double first = std::ceil((low - FZero - FOffsets[d]) / FPeriod);
        const double last = std::floor((high - FZero - FOffsets[d]) / FPeriod);
        // A degree that far from degree 0 is on no board, and its period no whole number.
        if (!(std::abs(first) < 1e15 && std::abs(last) < 1e15)) {
            continue;
        }
        // Counted, so that periods too far out for a double to step through still end.
        std::size_t steps = 0;
        for (double m = first; m <= last && degrees.size() < limit && steps <= limit;
             m += 1, ++steps) {
            const double pitch = FZero + m * FPeriod + FOffsets[d];
            if (pitch >= low && pitch <= high) {
                degrees.push_back({pitch, static_cast<int>(d), static_cast<long long>(m)});
            }
        }
    }
    std::sort(degrees.begin(), degrees.end(),
              [](const Degree& a, const Degree& b) { return a.pitch < b.pitch; });
    return degrees;
}

} // namespace aerolyre
