#include "tuning/TuningPitches.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aerolyre {

namespace {

// MIDI note 69 sounds 440 Hz; a semitone is a twelfth of an octave.
constexpr double ReferenceNote = 69;
constexpr double ReferenceHz = 440;
// Periods this many or more from degree 0 are no whole numbers a double can step through.
constexpr double FarPeriods = 1e15;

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
    for (std::size_t d = 0; d < FOffsets.size(); ++d) {
        const double shift = std::floor(FOffsets[d] / FPeriod);
        if (!(std::abs(shift) < FarPeriods)) {
            continue;
        }
        const double residue = std::clamp(FOffsets[d] - shift * FPeriod, 0.0, FPeriod);
        FPlaces.push_back({residue, static_cast<int>(d), static_cast<long long>(shift)});
    }
    std::sort(FPlaces.begin(), FPlaces.end(), [](const Place& a, const Place& b) {
        return a.residue < b.residue || (a.residue == b.residue && a.degree < b.degree);
    });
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

std::optional<TuningPitches::Degree> TuningPitches::AtOrBelow(double pitch) const {
    std::optional<Degree> best;
    for (std::size_t d = 0; d < FOffsets.size(); ++d) {
        // The period that brings this degree just below, and the one above against rounding.
        const double m = std::floor((pitch - FZero - FOffsets[d]) / FPeriod);
        if (!(std::abs(m) < FarPeriods)) {
            continue;
        }
        for (const double period : {m, m + 1}) {
            const double candidate = FZero + period * FPeriod + FOffsets[d];
            if (candidate <= pitch && (!best || candidate > best->pitch)) {
                best = Degree{candidate, static_cast<int>(d), static_cast<long long>(period)};
            }
        }
    }
    return best;
}

std::optional<TuningPitches::Degree> TuningPitches::AtOrAbove(double pitch) const {
    const double period = std::floor((pitch - FZero) / FPeriod);
    if (FPlaces.empty() || !(std::abs(period) < FarPeriods)) {
        return std::nullopt;
    }
    // The place a hair below pitch's, then on up: rounding may set a degree just over the
    // line on either side.
    const double residue = pitch - (FZero + period * FPeriod) - 1e-9 * FPeriod;
    auto at = std::lower_bound(FPlaces.begin(), FPlaces.end(), residue,
                               [](const Place& place, double r) { return place.residue < r; });
    auto m = static_cast<long long>(period);
    // Two periods hold it, unless rounding is far off; then it is given up.
    for (std::size_t tries = 0; tries < 2 * FPlaces.size() + 2; ++tries) {
        if (at == FPlaces.end()) {
            at = FPlaces.begin();
            ++m;
        }
        const long long degreePeriod = m - at->shift;
        const double candidate = Pitch(at->degree, degreePeriod);
        if (candidate >= pitch) {
            return Degree{candidate, at->degree, degreePeriod};
        }
        ++at;
    }
    return std::nullopt;
}

std::vector<TuningPitches::Degree> TuningPitches::Within(double low, double high,
                                                         int columns) const {
    std::vector<Degree> lines;
    if (columns <= 0 || !(high > low)) {
        return lines;
    }
    const auto columnOf = [&](double pitch) { return BoardColumn(pitch, low, high, columns); };
    // The first pitch in column c or beyond.
    const auto columnStart = [&](int c) { return low + (c - 1e-9) * (high - low) / columns; };
    const auto past = [](double pitch) {
        return std::nextafter(pitch, std::numeric_limits<double>::infinity());
    };
    // Each turn draws a line or steps past a degree that rounding put a column short; the
    // count only bounds what rounding could do.
    const int turns = 4 * columns + 8;

    // Degree 0's lines, apart: the periods stay marked however dense the other degrees are.
    std::vector<Degree> periods;
    int last = 0;
    double from = low;
    for (int turn = 0; turn < turns; ++turn) {
        double m = std::ceil((from - FZero) / FPeriod);
        if (!(std::abs(m) < FarPeriods)) {
            break;
        }
        if (Pitch(0, static_cast<long long>(m)) < from) {
            m += 1;
        }
        const Degree start{Pitch(0, static_cast<long long>(m)), 0, static_cast<long long>(m)};
        if (start.pitch > high) {
            break;
        }
        const int column = columnOf(start.pitch);
        if (periods.empty() || column >= last + MinDegreeLineGap) {
            periods.push_back(start);
            last = column;
        }
        from = std::max(columnStart(last + MinDegreeLineGap), past(start.pitch));
    }

    // Then every degree in turn that keeps clear of the last line and the next period's.
    std::size_t period = 0;
    from = low;
    const auto draw = [&](const Degree& degree, int column) {
        lines.push_back(degree);
        last = column;
        from = std::max(columnStart(last + MinDegreeLineGap), past(degree.pitch));
    };
    for (int turn = 0; turn < turns; ++turn) {
        std::optional<Degree> next = AtOrAbove(from);
        if (next && next->pitch > high) {
            next.reset();
        }
        if (period < periods.size()) {
            const int due = columnOf(periods[period].pitch);
            if (!next || next->pitch >= periods[period].pitch ||
                columnOf(next->pitch) > due - MinDegreeLineGap) {
                draw(periods[period++], due);
                continue;
            }
        }
        if (!next) {
            break;
        }
        const int column = columnOf(next->pitch);
        if (lines.empty() || column >= last + MinDegreeLineGap) {
            draw(*next, column);
        } else {
            from = std::max(from, past(next->pitch));
        }
    }
    return lines;
}

int BoardColumn(double pitch, double low, double high, int columns) {
    // A hair more, so that a degree on a semitone lies on the semitone's line.
    const double x = std::floor((pitch - low) * columns / (high - low) + 1e-9);
    return static_cast<int>(std::clamp(x, -1.0, static_cast<double>(columns) + 1));
}

} // namespace aerolyre
