// The start of each audio period on the device's grid, from callback readings that come late:
// readings and starts are in periods of 128 frames at 48 kHz from a base time.
#include "devices/synth/SynthPeriodClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace aerolyre {

namespace {

constexpr double Rate = 48000.0;
constexpr int Frames = 128;
constexpr double PeriodNs = Frames * 1e9 / Rate;
constexpr std::int64_t BaseNs = 7'000'000'000;
// Far below a sub-block of 64 frames (1.3 ms), which is what a start decides.
constexpr double ToleranceNs = 3000.0;

std::int64_t At(double periods) {
    return BaseNs + std::llround(periods * PeriodNs);
}

double InPeriods(std::int64_t ns) {
    return static_cast<double>(ns - BaseNs) / PeriodNs;
}

struct Readings {
    const char* name;
    std::vector<double> readings; // when each callback ran
    std::vector<double> starts;   // the period start each must get
};

void PrintTo(const Readings& readings, std::ostream* out) {
    *out << readings.name;
}

class SynthPeriodClockTest : public testing::TestWithParam<Readings> {};

TEST_P(SynthPeriodClockTest, StartsFallOnTheGrid) {
    const Readings& c = GetParam();
    ASSERT_EQ(c.readings.size(), c.starts.size());
    SynthPeriodClock clock;
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
        const std::int64_t start = clock.Start(At(c.readings[i]), Rate, Frames);
        EXPECT_NEAR(static_cast<double>(start), static_cast<double>(At(c.starts[i])), ToleranceNs)
            << "callback " << i << " read at " << c.readings[i] << " got " << InPeriods(start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, SynthPeriodClockTest,
    testing::Values(
        Readings{"OnTime", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        Readings{"LateCallbacks", {0, 1.3, 2, 3.05, 4.6, 5.9}, {0, 1, 2, 3, 4, 5}},
        // The first reading starts the grid; an earlier one later moves it back.
        Readings{"FirstReadingLate", {0.4, 1, 2, 3}, {0.4, 1, 2, 3}},
        // After a stall the device runs its periods back to back until it has caught up.
        Readings{"CatchUpAfterAStall", {0, 1, 2, 4.9, 5.2, 5.4, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        // A skipped period leaves the grid a period early until the readings before it have
        // left the window of 8.
        Readings{"SkippedPeriod",
                 {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
        // Callbacks that stopped for longer than 8 periods: the device started again.
        Readings{"Restart", {0, 1, 2, 20.3, 21.3, 22.3}, {0, 1, 2, 20.3, 21.3, 22.3}},
        // A device clock 100 ppm slower, or faster, than ours.
        Readings{"DeviceClockSlow",
                 {0, 1.0001, 2.0002, 3.0003, 4.0004, 5.0005, 6.0006, 7.0007, 8.0008, 9.0009},
                 {0, 1.0001, 2.0002, 3.0003, 4.0004, 5.0005, 6.0006, 7.0007, 8.0008, 9.0009}},
        Readings{"DeviceClockFast",
                 {0, 0.9999, 1.9998, 2.9997, 3.9996, 4.9995, 5.9994, 6.9993, 7.9992, 8.9991},
                 {0, 0.9999, 1.9998, 2.9997, 3.9996, 4.9995, 5.9994, 6.9993, 7.9992, 8.9991}}),
    [](const testing::TestParamInfo<Readings>& param) { return param.param.name; });

// Random wake-up delays of up to most of a period, with a callback on time now and then:
// every start is the period's own, never after its reading, never before the one before.
TEST(SynthPeriodClock, RandomLatenessLeavesTheGrid) {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> lateness(0.0, 0.9);
    SynthPeriodClock clock;
    std::int64_t previous = 0;
    for (int period = 0; period < 2000; ++period) {
        const double late = period % 4 == 0 ? 0.0 : lateness(random);
        const std::int64_t reading = At(period + late);
        const std::int64_t start = clock.Start(reading, Rate, Frames);
        ASSERT_NEAR(static_cast<double>(start), static_cast<double>(At(period)), ToleranceNs)
            << "period " << period << " read " << late << " late";
        ASSERT_LE(start, reading);
        ASSERT_GE(start, previous);
        previous = start;
    }
}

// A new period length (JACK's buffer size changed) starts a new grid at the reading.
TEST(SynthPeriodClock, NewPeriodLengthStartsANewGrid) {
    SynthPeriodClock clock;
    for (int period = 0; period < 4; ++period) {
        EXPECT_NEAR(static_cast<double>(clock.Start(At(period), Rate, Frames)),
                    static_cast<double>(At(period)), ToleranceNs);
    }
    const std::int64_t reading = At(4.5);
    EXPECT_EQ(clock.Start(reading, Rate, 2 * Frames), reading);
    EXPECT_NEAR(static_cast<double>(
                    clock.Start(reading + std::llround(2 * PeriodNs + 9000.0), Rate, 2 * Frames)),
                static_cast<double>(reading + std::llround(2 * PeriodNs)), ToleranceNs);
}

} // namespace

} // namespace aerolyre
