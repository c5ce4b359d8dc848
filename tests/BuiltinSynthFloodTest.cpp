// The built-in synth never loses a note-off: while rendering stalls, a flood of bend and
// expression updates (more than FluidSynth's own event queue holds) must not push out the
// note-off that follows, nor any note-on/note-off pair in between.
#include "devices/synth/BuiltinSynth.h"
#include "support/SynthRecorder.h"
#include "support/ToneAnalysis.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// FluidSynth queues about 64 events per voice of polyphony (256): 16,384. Each bend or
// expression update of a sounding note takes at least one, so this flood overflows it.
constexpr int FloodPairs = 20000;
constexpr double SilenceLevel = 1e-5;

std::unique_ptr<BuiltinSynth> OpenOffline() {
    BuiltinSynth::Config config;
    config.output = BuiltinSynth::Output::Offline;
    std::unique_ptr<BuiltinSynth> synth;
    if (BuiltinSynth::Open(config, synth) != MMSYSERR_NOERROR || !synth->WaitUntilLoaded(60s)) {
        throw std::runtime_error("cannot open the built-in synth offline");
    }
    return synth;
}

Bytes Bend(int i) {
    const int value = 8192 + (i % 4000);
    return {0xE0, static_cast<std::uint8_t>(value & 0x7F), static_cast<std::uint8_t>(value >> 7)};
}

Bytes Expression(int i) {
    return {0xB0, 0x0B, static_cast<std::uint8_t>(64 + i % 60)};
}

TEST(BuiltinSynthFlood, NoteOffAfterAFloodWhileRenderingStallsEndsTheNote) {
    std::unique_ptr<BuiltinSynth> synth = OpenOffline();
    SynthRecorder recorder(*synth);
    ASSERT_EQ(synth->Send(Bytes{0xC0, 79}), MMSYSERR_NOERROR);
    ASSERT_EQ(synth->Send(Bytes{0x90, 72, 127}), MMSYSERR_NOERROR);
    EXPECT_GT(ToneAnalysis::Rms(recorder.Render(0.3)), 0.005);

    // Rendering stalls (nothing renders) while the flood arrives.
    for (int i = 0; i < FloodPairs; ++i) {
        ASSERT_EQ(synth->Send(Bend(i)), MMSYSERR_NOERROR);
        ASSERT_EQ(synth->Send(Expression(i)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(synth->Send(Bytes{0x80, 72, 0}), MMSYSERR_NOERROR);
    EXPECT_LE(synth->WaitingMessages(), 3u); // latest bend, latest expression, the note-off

    recorder.Render(3.0);
    EXPECT_LT(ToneAnalysis::Peak(recorder.Render(0.3)), SilenceLevel);
}

TEST(BuiltinSynthFlood, EveryNotePairInsideAFloodEnds) {
    std::unique_ptr<BuiltinSynth> synth = OpenOffline();
    SynthRecorder recorder(*synth);
    ASSERT_EQ(synth->Send(Bytes{0xC0, 79}), MMSYSERR_NOERROR);
    ASSERT_EQ(synth->Send(Bytes{0x90, 72, 127}), MMSYSERR_NOERROR);
    recorder.Render(0.2);
    for (int i = 0; i < FloodPairs; ++i) {
        ASSERT_EQ(synth->Send(Bend(i)), MMSYSERR_NOERROR);
        ASSERT_EQ(synth->Send(Expression(i)), MMSYSERR_NOERROR);
        if (i % 500 == 0) {
            const auto note = static_cast<std::uint8_t>(40 + (i / 500) % 40);
            ASSERT_EQ(synth->Send(Bytes{0x90, note, 100}), MMSYSERR_NOERROR);
            ASSERT_EQ(synth->Send(Bytes{0x80, note, 0}), MMSYSERR_NOERROR);
        }
    }
    ASSERT_EQ(synth->Send(Bytes{0x80, 72, 0}), MMSYSERR_NOERROR);
    // Rendering resumes: the waiting messages go in over a few periods, then all is quiet.
    recorder.Render(4.0);
    EXPECT_EQ(synth->WaitingMessages(), 0u);
    EXPECT_LT(ToneAnalysis::Peak(recorder.Render(0.3)), SilenceLevel);
}

TEST(BuiltinSynthFlood, TheLatestBendOfAFloodIsTheOneThatSounds) {
    std::unique_ptr<BuiltinSynth> synth = OpenOffline();
    SynthRecorder recorder(*synth);
    for (const Bytes& message :
         {Bytes{0xC0, 79}, Bytes{0xB0, 0x65, 0x00}, Bytes{0xB0, 0x64, 0x00},
          Bytes{0xB0, 0x06, 0x12}, Bytes{0xB0, 0x0B, 0x7F}, Bytes{0x90, 72, 127}}) {
        ASSERT_EQ(synth->Send(message), MMSYSERR_NOERROR);
    }
    recorder.Render(0.2);
    for (int i = 0; i < FloodPairs; ++i) {
        ASSERT_EQ(synth->Send(Bend(i)), MMSYSERR_NOERROR);
    }
    // The last bend of the flood: 8192 + (FloodPairs - 1) % 4000 = 12191, i.e. +3999.
    const std::span<const float> held = recorder.Render(1.5);
    const double hz = ToneAnalysis::Fundamental(held.subspan(held.size() / 5), synth->SampleRate());
    EXPECT_NEAR(ToneAnalysis::MidiNote(hz), 72 + 18 * 3999 / 8192.0, 0.03);
}

// The same flood sent to FluidSynth directly, rendering stalled, loses the note-off: the
// reason the built-in synth keeps its own queue. Should a FluidSynth release stop losing it,
// this test says so.
TEST(BuiltinSynthFlood, FluidSynthAloneLosesTheNoteOff) {
    std::unique_ptr<BuiltinSynth> reference = OpenOffline(); // for the SoundFont path only
    fluid_settings_t* settings = new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(fluid_synth_sfload(synth, reference->SoundFont().c_str(), 1), FLUID_FAILED);
    reference.reset();

    auto render = [synth](double seconds) {
        const auto frames = static_cast<int>(seconds * 44100);
        std::vector<float> left(static_cast<std::size_t>(frames));
        std::vector<float> right(static_cast<std::size_t>(frames));
        fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
        return left;
    };
    fluid_synth_program_change(synth, 0, 79);
    fluid_synth_noteon(synth, 0, 72, 127);
    EXPECT_GT(ToneAnalysis::Rms(render(0.3)), 0.005);
    for (int i = 0; i < FloodPairs; ++i) {
        fluid_synth_pitch_bend(synth, 0, 8192 + i % 4000);
        fluid_synth_cc(synth, 0, 11, 64 + i % 60);
    }
    fluid_synth_noteoff(synth, 0, 72);
    render(3.0);
    EXPECT_GT(ToneAnalysis::Peak(render(0.3)), 0.001) << "the note-off was kept";

    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}

} // namespace

} // namespace aerolyre
