// The built-in synth plays each message one period after it was sent, at the sub-block that
// holds its time: rendered offline with the real FluidSynth, on a clock the test sets as the
// audio thread's periods would find it.
#include "devices/synth/BuiltinSynth.h"
#include "devices/synth/SynthTimeline.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int Period = BuiltinSynth::PeriodFrames;
constexpr int SubBlock = SynthTimeline::SubBlockFrames;
constexpr double OnsetLevel = 1e-2;
constexpr double ReverbTailLevel = 1e-4; // what is left of a note 2 s after it ends
constexpr double SilenceLevel = 1e-5;

// An offline synth whose clock reads, at each period it renders, the time that period's
// first frame stands for: frame f of the recording is BaseNs + f / rate.
class TimedSynth {
public:
    TimedSynth() {
        BuiltinSynth::Config config;
        config.output = BuiltinSynth::Output::Offline;
        config.clock = [now = FNow] { return now->load(); };
        if (BuiltinSynth::Open(config, FSynth) != MMSYSERR_NOERROR ||
            !FSynth->WaitUntilLoaded(60s)) {
            throw std::runtime_error("cannot open the built-in synth offline");
        }
        FRate = FSynth->SampleRate();
    }

    // Sends a message at the given frame (fractional) of the recording's time line.
    void SendAt(double frame, const Bytes& message) {
        FNow->store(TimeOf(frame));
        if (FSynth->Send(message) != MMSYSERR_NOERROR) {
            throw std::runtime_error("the synth refused a message");
        }
    }

    // Renders whole periods until the recording holds at least frames.
    void RenderTo(std::size_t frames) {
        while (FLeft.size() < frames) {
            RenderPeriod(0.0);
        }
    }

    // Renders one period whose callback reads the clock lateFrames after the period's start.
    void RenderPeriod(double lateFrames) {
        const std::size_t start = FLeft.size();
        FNow->store(TimeOf(static_cast<double>(start) + lateFrames));
        FLeft.resize(start + Period);
        FRight.resize(start + Period);
        if (!FSynth->Render(FLeft.data() + start, FRight.data() + start, Period)) {
            throw std::runtime_error("rendering failed");
        }
    }

    // The first frame from start on that sounds; -1 when none does.
    long Onset(std::size_t start) const {
        for (std::size_t i = start; i < FLeft.size(); ++i) {
            if (std::abs(FLeft[i]) > OnsetLevel) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }

    std::size_t Rendered() const { return FLeft.size(); }
    int Voices() const { return FSynth->SoundingVoices(); }
    const std::vector<float>& Recording() const { return FLeft; }

private:
    static constexpr std::int64_t BaseNs = 1'000'000'000;

    std::int64_t TimeOf(double frame) const { return BaseNs + std::llround(frame / FRate * 1e9); }

    std::shared_ptr<std::atomic<std::int64_t>> FNow =
        std::make_shared<std::atomic<std::int64_t>>(BaseNs);
    std::unique_ptr<BuiltinSynth> FSynth;
    double FRate = 0.0;
    std::vector<float> FLeft;
    std::vector<float> FRight;
};

struct NoteTime {
    const char* name;
    double sentAfter; // frames after the last period's rendering started (when it was sent)
    long expected;    // frames after the next period's start where the note must begin
};

// A note-on starts sounding one period after it was sent, rounded down to its sub-block; one
// that the last period missed (sent before that period's rendering started) starts at once.
TEST(BuiltinSynthTiming, NoteStartsOnePeriodAfterItWasSentWithinASubBlock) {
    TimedSynth synth;
    synth.SendAt(0, {0xC0, 0});

    // Plays a note sent at sentAfter and returns where it starts, counted from the start of
    // the period after the one whose rendering started last.
    auto play = [&synth](double sentAfter) {
        synth.RenderTo(synth.Rendered() + static_cast<std::size_t>(2.0 * 48000));
        EXPECT_LT(ToneAnalysis::Peak(
                      std::span<const float>(synth.Recording()).subspan(synth.Rendered() - Period)),
                  ReverbTailLevel);
        const std::size_t lastStart = synth.Rendered() - Period;
        synth.SendAt(static_cast<double>(lastStart) + sentAfter, {0x90, 60, 127});
        synth.RenderTo(synth.Rendered() + 6 * Period);
        const long onset = synth.Onset(lastStart + Period);
        synth.SendAt(static_cast<double>(synth.Rendered() - Period), {0xB0, 120, 0});
        return onset - static_cast<long>(lastStart + Period);
    };

    // The note's own attack takes some frames to reach the onset level; a note sent as a
    // period starts gives that rise.
    const long rise = play(0.0);
    ASSERT_GE(rise, 0) << "no note sounded";
    ASSERT_LT(rise, 2 * Period);

    for (const NoteTime& time :
         {NoteTime{"AsTheLastPeriodStarted", 0.5, 0}, NoteTime{"EndOfTheFirstSubBlock", 63.5, 0},
          NoteTime{"StartOfTheSecondSubBlock", 64.5, 64}, NoteTime{"LastFrame", 127.5, 64},
          NoteTime{"MissedByTheLastPeriod", -20.0, 0}}) {
        EXPECT_EQ(play(time.sentAfter) - rise, time.expected) << time.name;
    }
}

// A callback that runs late plays each message where an on-time one would: periods count from
// the device's grid, not from when their callback ran. A message sent after the late
// period's start, but before its callback ran, waits for the next period.
TEST(BuiltinSynthTiming, ALateCallbackMovesNoMessage) {
    TimedSynth synth;
    synth.SendAt(0, {0xC0, 0});
    synth.RenderTo(20 * Period); // the grid, from callbacks on time

    // Where a note sent at sentAt (frames from the start of the period before the late one)
    // starts, counted from the late period's start.
    auto play = [&synth](double sentAt, double lateFrames) {
        synth.RenderTo(synth.Rendered() + static_cast<std::size_t>(2.0 * 48000));
        const std::size_t before = synth.Rendered();
        synth.RenderPeriod(0.0);
        synth.SendAt(static_cast<double>(before) + sentAt, {0x90, 60, 127});
        synth.RenderPeriod(lateFrames);
        synth.RenderTo(synth.Rendered() + 6 * Period);
        const long onset = synth.Onset(before + Period);
        synth.SendAt(static_cast<double>(synth.Rendered() - Period), {0xB0, 120, 0});
        return onset - static_cast<long>(before + Period);
    };
    const long rise = play(0.5, 0.0);
    ASSERT_GE(rise, 0) << "no note sounded";

    struct Late {
        const char* name;
        double sentAt;
        double lateFrames;
        long expected;
    };
    for (const Late& late : {Late{"OnTime", 80.5, 0.0, 64}, Late{"LateByAThird", 80.5, 40.0, 64},
                             Late{"LateByMostOfAPeriod", 80.5, 120.0, 64},
                             Late{"SentWhileTheCallbackWasLate", 138.5, 60.0, Period}}) {
        EXPECT_EQ(play(late.sentAt, late.lateFrames) - rise, late.expected) << late.name;
    }
}

// Messages keep their order even when their times do not: a note-off sent after a note-on
// ends it, however much earlier the clock stamped the note-off.
TEST(BuiltinSynthTiming, LaterMessagesNeverOvertakeEarlierOnes) {
    TimedSynth synth;
    synth.SendAt(0, {0xC0, 79}); // a held ocarina sounds for as long as the note is on
    synth.RenderTo(Period);
    synth.SendAt(100.0, {0x90, 60, 127});
    synth.SendAt(10.0, {0x80, 60, 0}); // stamped earlier, sent later
    synth.RenderTo(static_cast<std::size_t>(3.0 * 48000));
    EXPECT_EQ(synth.Voices(), 0);
    EXPECT_LT(ToneAnalysis::Peak(
                  std::span<const float>(synth.Recording()).subspan(synth.Rendered() - 4800)),
              SilenceLevel);
}

} // namespace

} // namespace aerolyre
