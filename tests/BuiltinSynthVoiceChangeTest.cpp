// Changing to a voice of large samples never holds up rendering: with FluidR3_GM, the period
// that takes the program change renders as quickly as any other, offline with the real
// FluidSynth. Time is counted as the rendering thread's CPU time inside the render call, which
// other programs on the machine do not stretch, against a bound far above a period's usual
// cost (tens of microseconds) and far below the milliseconds that loading a voice's samples
// takes.
#include "devices/synth/BuiltinSynth.h"
#include "devices/synth/SoundFontLocator.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <time.h>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto Bound = 5ms;

std::string FluidR3() {
    for (const std::string& folder : SoundFontLocator::StandardFolders()) {
        const std::filesystem::path path = std::filesystem::path(folder) / "FluidR3_GM.sf2";
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path.string();
        }
    }
    return {};
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        throw std::runtime_error("no thread CPU clock");
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(BuiltinSynthVoiceChange, RenderingNeverWaitsForAVoicesSamples) {
    const std::string soundFont = FluidR3();
    if (soundFont.empty()) {
        GTEST_SKIP() << "FluidR3_GM.sf2 is not installed (Debian: fluid-soundfont-gm); its "
                        "large voices are what this measures";
    }
    BuiltinSynth::Config config;
    config.output = BuiltinSynth::Output::Offline;
    config.soundFont = soundFont;
    std::unique_ptr<BuiltinSynth> synth;
    ASSERT_EQ(BuiltinSynth::Open(config, synth), MMSYSERR_NOERROR);
    ASSERT_TRUE(synth->WaitUntilLoaded(60s));

    std::vector<float> left(BuiltinSynth::PeriodFrames);
    std::vector<float> right(BuiltinSynth::PeriodFrames);
    auto renderPeriod = [&] {
        const std::chrono::nanoseconds start = ThreadCpuTime();
        EXPECT_TRUE(synth->Render(left.data(), right.data(), BuiltinSynth::PeriodFrames));
        return ThreadCpuTime() - start;
    };
    auto render = [&](double seconds) {
        for (int i = 0; i < seconds * synth->SampleRate() / BuiltinSynth::PeriodFrames; ++i) {
            renderPeriod();
        }
    };

    std::vector<std::chrono::nanoseconds> changes;
    double loudness = 0.0;
    // Pianos, organ, guitars, strings, choir, brass, reeds, pipes: each a first selection.
    for (const std::uint8_t program : {0, 1, 6, 11, 19, 24, 25, 33, 40, 48, 52, 56, 65, 73}) {
        ASSERT_EQ(synth->Send(Bytes{0xC0, program}), MMSYSERR_NOERROR);
        ASSERT_EQ(synth->Send(Bytes{0x90, 60, 100}), MMSYSERR_NOERROR);
        changes.push_back(renderPeriod());
        render(0.05);
        loudness = std::max(loudness, ToneAnalysis::Rms(left));
        ASSERT_EQ(synth->Send(Bytes{0x80, 60, 0}), MMSYSERR_NOERROR);
        render(0.05);
    }
    EXPECT_GT(loudness, 0.001) << "the voices did not sound";
    std::sort(changes.begin(), changes.end());
    const auto median = changes[changes.size() / 2];
    const auto us = [](std::chrono::nanoseconds t) {
        return std::chrono::duration_cast<std::chrono::microseconds>(t).count();
    };
    std::cout << "render call at a voice change: median " << us(median) << " us, longest "
              << us(changes.back()) << " us\n";
    EXPECT_LT(changes.back(), Bound) << "median " << us(median) << " us, longest "
                                     << us(changes.back()) << " us per period at a voice change";
}

} // namespace

} // namespace aerolyre
