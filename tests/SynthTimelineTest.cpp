// Where a time-stamped message lands in the period the audio thread renders: the table gives
// a period's end (when its rendering starts) and a message's stamp, both from a clock the
// test sets, and the frame of the sub-block it must take effect in.
#include "devices/synth/SynthTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace aerolyre {

namespace {

constexpr double Rate = 48000.0;
constexpr std::int64_t PeriodEndNs = 5'000'000'000; // the clock reads 5 s when rendering starts

// Nanoseconds of a time the given frames (fractional) before the period's window opens,
// negative for times inside it: the window is the period's frames of time before its end.
std::int64_t StampAt(int periodFrames, double framesIntoWindow) {
    const double beforeEnd = (periodFrames - framesIntoWindow) / Rate * 1e9;
    return PeriodEndNs - static_cast<std::int64_t>(std::llround(beforeEnd));
}

struct Landing {
    const char* name;
    int periodFrames;
    double framesIntoWindow; // where the message was sent, in frames from the window's start
    int expectedFrame;
};

void PrintTo(const Landing& landing, std::ostream* out) {
    *out << landing.name;
}

class SynthTimelineTest : public testing::TestWithParam<Landing> {};

TEST_P(SynthTimelineTest, MessageLandsInTheSubBlockOfItsTime) {
    const Landing& landing = GetParam();
    const SynthTimeline timeline(PeriodEndNs, Rate, landing.periodFrames);
    EXPECT_EQ(timeline.FrameOf(StampAt(landing.periodFrames, landing.framesIntoWindow)),
              landing.expectedFrame);
}

// Times fall half a frame off the sub-block edges: a nanosecond either side of an edge is
// no matter of timing.
INSTANTIATE_TEST_SUITE_P(Stamps, SynthTimelineTest,
                         testing::Values(Landing{"WindowStart", 128, 0.5, 0},
                                         Landing{"EndOfFirstSubBlock", 128, 63.5, 0},
                                         Landing{"StartOfSecondSubBlock", 128, 64.5, 64},
                                         Landing{"LastFrame", 128, 127.5, 64},
                                         Landing{"SentAsRenderingStarts", 128, 128.0, 64},
                                         Landing{"SentAfterRenderingStarted", 128, 400.0, 64},
                                         Landing{"LateByHalfAPeriod", 128, -64.0, 0},
                                         Landing{"LateBySeconds", 128, -480000.0, 0},
                                         Landing{"JackPeriodMiddle", 1024, 700.5, 640},
                                         Landing{"JackPeriodLast", 1024, 1023.5, 960},
                                         Landing{"PeriodNotOfWholeSubBlocks", 100, 99.5, 64},
                                         Landing{"PeriodShorterThanASubBlock", 48, 40.0, 0}),
                         [](const testing::TestParamInfo<Landing>& param) {
                             return std::string(param.param.name);
                         });

} // namespace

} // namespace aerolyre
