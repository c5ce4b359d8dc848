// The built-in synth rendering one audio period, offline, with a note sounding while pitch
// bends and CC 11 arrive at 1,000 pairs a second: the share of the period's real time that
// rendering takes. Uses the best SoundFont at the standard places.
#include "devices/synth/BuiltinSynth.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::array<std::uint8_t, 3>;
constexpr double PairsPerSecond = 1000.0;
constexpr std::uint8_t Ocarina = 79;
constexpr std::uint8_t BaseNote = 72;

bool Send(BuiltinSynth& synth, Bytes message) {
    return synth.Send(message) == MMSYSERR_NOERROR;
}

void BM_SynthPeriod(benchmark::State& state) {
    BuiltinSynth::Config config;
    config.output = BuiltinSynth::Output::Offline;
    std::unique_ptr<BuiltinSynth> synth;
    if (BuiltinSynth::Open(config, synth) != MMSYSERR_NOERROR ||
        !synth->WaitUntilLoaded(std::chrono::minutes(1))) {
        state.SkipWithError("the built-in synth did not open with a SoundFont");
        return;
    }
    constexpr int Frames = BuiltinSynth::PeriodFrames;
    const double periodSeconds = Frames / synth->SampleRate();
    const double pairsPerPeriod = PairsPerSecond * periodSeconds;
    std::vector<float> left(Frames);
    std::vector<float> right(Frames);

    // The settings sequence of the window's start, then the note.
    bool sent = Send(*synth, {0xB0, 123, 0}) && Send(*synth, {0xC0, Ocarina, 0}) &&
                Send(*synth, {0xB0, 101, 0}) && Send(*synth, {0xB0, 100, 0}) &&
                Send(*synth, {0xB0, 6, 18}) && Send(*synth, {0xE0, 0, 0x40}) &&
                Send(*synth, {0x90, BaseNote, 127});

    double due = 0.0;
    long pairs = 0;
    double energy = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (due += pairsPerPeriod; due >= 1.0; due -= 1.0) {
            const int bend = 8192 + static_cast<int>(pairs * 37 % 8000) - 4000;
            const auto expression = static_cast<std::uint8_t>(64 + pairs % 63);
            sent = Send(*synth, {0xE0, static_cast<std::uint8_t>(bend & 0x7F),
                                 static_cast<std::uint8_t>(bend >> 7)}) &&
                   Send(*synth, {0xB0, 11, expression}) && sent;
            ++pairs;
        }
        synth->Render(left.data(), right.data(), Frames);
        energy += std::abs(left[Frames / 2]) + std::abs(right[Frames / 2]);
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    (void)Send(*synth, {0x80, BaseNote, 0});

    if (!sent) {
        state.SkipWithError("the synth refused a message");
    } else if (energy == 0.0) {
        state.SkipWithError("the note did not sound");
    }
    // Elapsed time over the audio time rendered: the share of real time spent, in %.
    state.counters["realtime_percent"] = benchmark::Counter(
        100.0 * elapsed / (static_cast<double>(state.iterations()) * periodSeconds));
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(pairs) / (state.iterations() * periodSeconds));
    state.counters["buffer_ms"] = benchmark::Counter(1000.0 * BuiltinSynth::PeriodFrames *
                                                     BuiltinSynth::Periods / synth->SampleRate());
    state.SetLabel(synth->SoundFont());
}
BENCHMARK(BM_SynthPeriod)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace aerolyre
