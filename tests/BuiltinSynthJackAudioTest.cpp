// The built-in synth playing through JACK when a JACK server runs and no other audio output
// does: it follows the server's sample rate, and what it plays is recorded from its port
// with jack_rec and measured.
#include "app/ProcessMessages.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/JackServer.h"
#include "support/ScopedEnv.h"
#include "support/ToneAnalysis.h"
#include "support/WavFile.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A rate other than the synth's own 48 kHz: a synth that kept 48 kHz would sound 1.47
// semitones sharp.
constexpr std::uint32_t ServerRate = 44100;

TEST(BuiltinSynthJackAudio, PlaysThroughJackAtTheServersRate) {
    std::string missing = JackServer::MissingTools();
    if (missing.empty() && QStandardPaths::findExecutable("jack_rec").isEmpty()) {
        missing = "jack_rec is not installed (Debian package jackd2)";
    }
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("aerolyre-jack-audio-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "asound.conf") << "# no devices\n";
    // No PulseAudio server and no ALSA device: JACK is the one output left.
    const ScopedEnv pulse("PULSE_SERVER", "unix:" + (folder / "no-pulse").string());
    const ScopedEnv alsa("ALSA_CONFIG_PATH", (folder / "asound.conf").string());

    JackServer server(ServerRate);
    ASSERT_TRUE(server.Start()) << server.Log();

    SystemMidiOutService service;
    TMidiOut midiOut(service, &ProcessMessages);
    ASSERT_TRUE(midiOut.Open(-1)) << midiOut.ErrMsg;
    BuiltinSynth* synth = service.SynthOf(static_cast<HMIDIOUT>(midiOut.GetMidiOutHandle()));
    ASSERT_NE(synth, nullptr);

    // As at start-up, the settings sequence goes out before the output is open: voice 80,
    // range 18. Then a press: bend +3369, full expression.
    midiOut.OutAllNoteOff(0);
    midiOut.OutProgramChange(0, 79);
    midiOut.OutRPN(0, 0, 0, 18);
    midiOut.OutBend(0, 0);
    ASSERT_TRUE(synth->WaitUntilLoaded(60s));
    EXPECT_EQ(synth->AudioDriver(), "jack");
    EXPECT_EQ(synth->SampleRate(), ServerRate);
    midiOut.OutBend(0, 3369);
    midiOut.OutCtrlChg(0, 11, 127);
    midiOut.OutNoteOn(0, 72, 127);

    const fs::path recording = folder / "synth.wav";
    QProcess recorder;
    recorder.setProcessEnvironment(server.Environment());
    recorder.setProcessChannelMode(QProcess::MergedChannels);
    recorder.start("jack_rec", {"-f", QString::fromStdString(recording.string()), "-d", "4", "-b",
                                "32", "Aerolyre Synth:left"});
    ASSERT_TRUE(recorder.waitForFinished(30000)) << recorder.readAll().toStdString();
    midiOut.Close();

    const WavFile wav = ReadWav(recording.string());
    EXPECT_EQ(wav.sampleRate, ServerRate);
    ASSERT_GT(wav.samples.size(), static_cast<std::size_t>(ServerRate));
    const std::span<const float> held = std::span<const float>(wav.samples).subspan(ServerRate / 2);
    EXPECT_GT(ToneAnalysis::Rms(held), 0.005);
    // Within 5 cents: the note's exact tuning is measured offline (BuiltinSynthPitchTest);
    // here the recording starts at a random point of the voice's vibrato.
    EXPECT_NEAR(ToneAnalysis::MidiNote(ToneAnalysis::Fundamental(held, wav.sampleRate)), 79.4026,
                0.05);
    fs::remove_all(folder);
}

} // namespace

} // namespace aerolyre
