// When each audio period truly starts. The audio thread reads the clock as its callback runs,
// which is after the period's start by however long the system took to wake it: up to a few
// tenths of a ms as a rule, now and then several. Placing messages against that reading would move
// each by the wake-up delay, and the rhythm would jitter by it. The device's periods follow each
// other one period apart, and a callback is never early for its own period, so the earliest
// of the last few readings, carried forward a period per callback, marks the grid. Callbacks
// that catch up after a stall keep to it; a device clock that drifts against ours moves it
// along within a few periods. A period the device skips (an xrun) leaves the grid a period
// early until the readings before it are out of the window: for those few callbacks the
// messages wait a period longer.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace aerolyre {

class SynthPeriodClock {
public:
    /// Readings the grid is taken from.
    static constexpr std::size_t Window = 8;
    /// A reading more than this many periods after the last one starts a new grid: the
    /// device has stopped and started again, with a phase of its own.
    static constexpr int RestartPeriods = 8;

    /// The start of the period whose callback read nowNs (nanoseconds of the clock that
    /// stamps the messages), for periods of frames (> 0) at rate (Hz, > 0): never after
    /// nowNs, and never before the start returned for the callback before (callbacks that
    /// catch up after a stall may share one). The first reading, and the first after a new
    /// rate or length or a restart, starts a grid at itself.
    std::int64_t Start(std::int64_t nowNs, double rate, int frames) {
        const double periodNs = static_cast<double>(frames) * 1e9 / rate;
        if (FCount == 0 || periodNs != FPeriodNs ||
            static_cast<double>(nowNs - FLastReadingNs) > RestartPeriods * periodNs) {
            FCount = 0;
            FPeriodNs = periodNs;
            FOriginNs = nowNs;
            FLastStartNs = nowNs;
        }
        FLastReadingNs = nowNs;
        // Each reading less the periods counted since the origin: the same for readings on
        // time, more for late ones.
        const double sinceOrigin = static_cast<double>(nowNs - FOriginNs);
        const double counted = static_cast<double>(FCount) * periodNs;
        FOffsets[FCount % Window] = sinceOrigin - counted;
        ++FCount;
        const auto held = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(FCount, Window));
        const double earliest = *std::min_element(FOffsets.begin(), FOffsets.begin() + held);
        const auto start = FOriginNs + static_cast<std::int64_t>(std::floor(counted + earliest));
        FLastStartNs = std::max(FLastStartNs, start);
        return FLastStartNs;
    }

private:
    std::uint64_t FCount = 0; // readings since the grid's origin
    double FPeriodNs = 0.0;
    std::int64_t FOriginNs = 0; // the reading the grid started from
    std::array<double, Window> FOffsets{};
    std::int64_t FLastReadingNs = 0;
    std::int64_t FLastStartNs = 0;
};

} // namespace aerolyre
