// The built-in synth with the real FluidSynth and the installed GM SoundFont, rendered
// offline and driven through TMidiOut as the window drives it.
#include "app/ProcessMessages.h"
#include "base/PlatformLog.h"
#include "devices/MidiCallbackWindow.h"
#include "devices/SystemMidiOutService.h"
#include "midi/MidiOut.h"
#include "support/OfflineOptions.h"
#include "support/SynthRecorder.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;

constexpr int Channel = 0;
constexpr int BaseNote = 72;
constexpr int Range = 18;   // the window's range setting 36
constexpr int Ocarina = 79; // voice 80
constexpr double ToleranceSemitones = 0.03;
constexpr double SilenceLevel = 1e-5; // peak, about -100 dBFS

// The window's instrument: TMidiOut on the system service, the default device open (the
// built-in synth, offline here), a callback window answering the done notice.
struct Instrument {
    SystemMidiOutService service{OfflineSynthOptions()};
    TMidiOut midiOut{service, &ProcessMessages};
    MidiCallbackWindow window{[this] { midiOut.MMDoneReceived(); }};
    BuiltinSynth* synth = nullptr;
    std::unique_ptr<SynthRecorder> recorder;

    Instrument() {
        midiOut.CallBackWindowHandle = window.Handle();
        if (!midiOut.Open(-1)) {
            throw std::runtime_error("cannot open the built-in synth: " + midiOut.ErrMsg);
        }
        synth = service.SynthOf(Handle());
        if (synth == nullptr || !synth->WaitUntilLoaded(60s)) {
            throw std::runtime_error("the built-in synth did not load its SoundFont");
        }
        recorder = std::make_unique<SynthRecorder>(*synth);
    }

    HMIDIOUT Handle() { return static_cast<HMIDIOUT>(midiOut.GetMidiOutHandle()); }

    // The settings sequence the window sends on every change.
    void SendSettings(int range) {
        midiOut.OutAllNoteOff(Channel);
        midiOut.OutProgramChange(Channel, Ocarina);
        midiOut.OutRPN(Channel, 0, 0, range);
        midiOut.OutBend(Channel, 0);
    }

    // A press on the board: bend and expression from the position, then the note.
    void Press(int bend, int expression) {
        midiOut.OutBend(Channel, bend);
        midiOut.OutCtrlChg(Channel, 11, expression);
        midiOut.OutNoteOn(Channel, BaseNote, 127);
    }

    // Renders a held note and returns the note number it sounds at.
    double SoundingNote() {
        const std::span<const float> part = recorder->Render(1.6);
        const auto settle = static_cast<std::size_t>(0.3 * recorder->SampleRate());
        const double hz = ToneAnalysis::Fundamental(part.subspan(settle), recorder->SampleRate());
        return hz > 0.0 ? ToneAnalysis::MidiNote(hz) : 0.0;
    }

    // Ends every note at once, as the service's reset does on close.
    void Silence() {
        ASSERT_EQ(service.Reset(Handle()), MMSYSERR_NOERROR);
        recorder->Render(0.2);
    }
};

std::unique_ptr<Instrument> SharedInstrument;

class BuiltinSynthPitchTest : public testing::TestWithParam<std::pair<int, double>> {
protected:
    static void SetUpTestSuite() { SharedInstrument = std::make_unique<Instrument>(); }
    static void TearDownTestSuite() { SharedInstrument.reset(); }
};

// Bends the board of 992 x 398 produces at a few X positions with range 18, and the notes
// they must sound: base note + bend / 8192 x range.
TEST_P(BuiltinSynthPitchTest, NoteSoundsAtBaseNotePlusBendTimesRange) {
    const auto [bend, expected] = GetParam();
    Instrument& instrument = *SharedInstrument;
    instrument.SendSettings(Range);
    instrument.Press(bend, 127);
    EXPECT_NEAR(instrument.SoundingNote(), expected, ToleranceSemitones)
        << "bend " << bend << " with " << instrument.synth->SoundFont();
    EXPECT_NEAR(expected, BaseNote + bend / 8192.0 * Range, 1e-4);
    instrument.Silence();
}

INSTANTIATE_TEST_SUITE_P(Bends, BuiltinSynthPitchTest,
                         testing::Values(std::pair{0, 72.0}, std::pair{3369, 79.4026},
                                         std::pair{-3238, 64.8853}, std::pair{-8192, 54.0},
                                         std::pair{8191, 89.9978}));

class BuiltinSynthTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Shared = std::make_unique<Instrument>(); }
    static void TearDownTestSuite() { Shared.reset(); }
    void TearDown() override { Shared->Silence(); }

    static std::unique_ptr<Instrument> Shared;
};

std::unique_ptr<Instrument> BuiltinSynthTest::Shared;

TEST_F(BuiltinSynthTest, ExpressionZeroIsSilentAndLouderUpTo127) {
    Instrument& instrument = *Shared;
    double previous = -1.0;
    for (const int expression : {0, 32, 64, 96, 127}) {
        instrument.SendSettings(Range);
        instrument.Press(0, expression);
        instrument.recorder->Render(0.2);
        const double rms = ToneAnalysis::Rms(instrument.recorder->Render(0.5));
        if (expression == 0) {
            EXPECT_LT(ToneAnalysis::Peak(instrument.recorder->Render(0.1)), SilenceLevel);
        } else {
            EXPECT_GT(rms, previous) << "expression " << expression;
        }
        previous = rms;
        instrument.Silence();
    }
    EXPECT_GT(previous, 0.01); // expression 127 is plainly audible
}

TEST_F(BuiltinSynthTest, ExpressionChangesTheHeldNote) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    instrument.Press(0, 127);
    const double loud = ToneAnalysis::Rms(instrument.recorder->Render(0.5));
    instrument.midiOut.OutCtrlChg(Channel, 11, 40);
    instrument.recorder->Render(0.1);
    const double soft = ToneAnalysis::Rms(instrument.recorder->Render(0.4));
    EXPECT_GT(loud, 0.01);
    EXPECT_LT(soft, loud / 2);
    EXPECT_GT(soft, 0.0);
}

TEST_F(BuiltinSynthTest, AllNotesOffReleasesTheNote) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    instrument.Press(0, 127);
    EXPECT_GT(ToneAnalysis::Rms(instrument.recorder->Render(0.5)), 0.01);
    instrument.midiOut.OutAllNoteOff(Channel);
    instrument.recorder->Render(0.1);
    EXPECT_EQ(instrument.synth->SoundingVoices(), 1); // releasing
    instrument.recorder->Render(3.0);
    EXPECT_EQ(instrument.synth->SoundingVoices(), 0);
    EXPECT_LT(ToneAnalysis::Peak(instrument.recorder->Render(0.3)), SilenceLevel);
}

TEST_F(BuiltinSynthTest, NoteOffReleasesTheNote) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    instrument.Press(0, 127);
    EXPECT_GT(ToneAnalysis::Rms(instrument.recorder->Render(0.5)), 0.01);
    instrument.midiOut.OutNoteOff(Channel, BaseNote, 0);
    instrument.recorder->Render(3.0);
    EXPECT_EQ(instrument.synth->SoundingVoices(), 0);
    EXPECT_LT(ToneAnalysis::Peak(instrument.recorder->Render(0.3)), SilenceLevel);
}

TEST_F(BuiltinSynthTest, ResetSilencesAtOnce) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    instrument.Press(0, 127);
    instrument.midiOut.OutNoteOn(Channel, 60, 127);
    instrument.midiOut.OutNoteOn(5, 40, 127);
    EXPECT_GT(ToneAnalysis::Rms(instrument.recorder->Render(0.5)), 0.01);
    EXPECT_GE(instrument.synth->SoundingVoices(), 3);
    ASSERT_EQ(instrument.service.Reset(instrument.Handle()), MMSYSERR_NOERROR);
    instrument.recorder->Render(0.01); // the next periods take the reset
    EXPECT_EQ(instrument.synth->SoundingVoices(), 0);
    instrument.recorder->Render(1.5); // the reverb dies away
    EXPECT_LT(ToneAnalysis::Peak(instrument.recorder->Render(0.3)), SilenceLevel);
}

// TMidiOut's controller reset sends all-sound-off, reset-all-controllers, all-notes-off:
// the notes stop and stay stopped.
TEST_F(BuiltinSynthTest, ControllerResetStopsTheNotes) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    instrument.Press(0, 127);
    instrument.midiOut.OutNoteOn(Channel, 60, 127);
    EXPECT_GT(ToneAnalysis::Rms(instrument.recorder->Render(0.5)), 0.01);
    instrument.midiOut.OutResetCtrlPort(Channel, 0);
    instrument.recorder->Render(0.01);
    EXPECT_EQ(instrument.synth->SoundingVoices(), 0);
}

struct DeviceReset {
    const char* name;
    void (*send)(TMidiOut&);
    double expectedNote; // with bend 8191 after the reset
};

void PrintTo(const DeviceReset& reset, std::ostream* out) {
    *out << reset.name;
}

class BuiltinSynthResetTest : public testing::TestWithParam<DeviceReset> {
protected:
    static void SetUpTestSuite() { Shared = std::make_unique<Instrument>(); }
    static void TearDownTestSuite() { Shared.reset(); }
    static std::unique_ptr<Instrument> Shared;
};

std::unique_ptr<Instrument> BuiltinSynthResetTest::Shared;

// A reset puts the bend sensitivity back to 2 semitones, so a full bend then sounds about 2
// semitones up; a reset for another device number changes nothing.
TEST_P(BuiltinSynthResetTest, ResetsTheBendSensitivity) {
    Instrument& instrument = *Shared;
    instrument.SendSettings(Range);
    GetParam().send(instrument.midiOut); // returns once the done notice has come
    instrument.midiOut.OutProgramChange(Channel, Ocarina);
    instrument.Press(8191, 127);
    EXPECT_NEAR(instrument.SoundingNote(), GetParam().expectedNote, ToleranceSemitones);
    instrument.Silence();
}

INSTANTIATE_TEST_SUITE_P(
    Resets, BuiltinSynthResetTest,
    testing::Values(
        DeviceReset{"GeneralMidi", [](TMidiOut& m) { m.OutGMReset(); }, 72 + 2 * 8191 / 8192.0},
        DeviceReset{"RolandGs", [](TMidiOut& m) { m.OutGSReset(0); }, 72 + 2 * 8191 / 8192.0},
        DeviceReset{"YamahaXg", [](TMidiOut& m) { m.OutXGReset(0); }, 72 + 2 * 8191 / 8192.0},
        DeviceReset{"RolandGsForAnotherDevice", [](TMidiOut& m) { m.OutGSReset(1); },
                    72 + 18 * 8191 / 8192.0}),
    [](const testing::TestParamInfo<DeviceReset>& param) { return param.param.name; });

// MPE: the zone's configuration on channel 1 (RPN 0/6, the number of member channels), then
// every channel's settings as the window sends them.
constexpr int DrumChannel = 9;
constexpr int MpeNote = 60; // Hi Bongo on a drum channel: a short hit, no steady tone

void SendMpeZone(TMidiOut& midiOut, int members) {
    midiOut.OutRPN(0, 0, 6, members);
    for (int channel = 0; channel < 16; ++channel) {
        midiOut.OutAllNoteOff(channel);
        midiOut.OutProgramChange(channel, Ocarina);
        midiOut.OutRPN(channel, 0, 0, Range);
        midiOut.OutBend(channel, 0);
    }
}

// What channel plays for MpeNote, the key held 1.6 s: the note its steady tone sounds at (0
// for none), and its loudness at the end.
struct Heard {
    double note = 0.0;
    double heldRms = 0.0;
};

Heard Hear(Instrument& instrument, int channel) {
    instrument.midiOut.OutNoteOn(channel, MpeNote, 127);
    const std::span<const float> part = instrument.recorder->Render(1.6);
    const double rate = instrument.recorder->SampleRate();
    const auto at = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
    const double hz = ToneAnalysis::Fundamental(part.subspan(at(0.3)), rate);
    Heard heard;
    heard.note = hz > 0.0 ? ToneAnalysis::MidiNote(hz) : 0.0;
    heard.heldRms = ToneAnalysis::Rms(part.subspan(at(1.2)));
    instrument.midiOut.OutNoteOff(channel, MpeNote, 0);
    instrument.Silence();
    return heard;
}

// In MPE every member channel plays the voice it is sent, channel 10 too.
TEST_F(BuiltinSynthTest, EveryMemberOfAnMpeZonePlaysTheVoice) {
    Instrument& instrument = *Shared;
    SendMpeZone(instrument.midiOut, 15);
    for (int channel = 1; channel <= 15; ++channel) {
        const Heard heard = Hear(instrument, channel);
        EXPECT_NEAR(heard.note, MpeNote, ToleranceSemitones) << "channel " << channel + 1;
        EXPECT_GT(heard.heldRms, 0.01) << "channel " << channel + 1;
    }
    SendMpeZone(instrument.midiOut, 0);
}

struct ZoneEnd {
    const char* name;
    void (*end)(TMidiOut&); // null: no zone at all
};

void PrintTo(const ZoneEnd& end, std::ostream* out) {
    *out << end.name;
}

class BuiltinSynthDrumChannelTest : public testing::TestWithParam<ZoneEnd> {
protected:
    static void SetUpTestSuite() { Shared = std::make_unique<Instrument>(); }
    static void TearDownTestSuite() { Shared.reset(); }
    static std::unique_ptr<Instrument> Shared;
};

std::unique_ptr<Instrument> BuiltinSynthDrumChannelTest::Shared;

// Without a zone, and once the zone is closed or the synth reset, channel 10 is General
// MIDI's drums again: the Ocarina sent to it picks no voice, and the key plays a drum that
// dies away while it is held.
TEST_P(BuiltinSynthDrumChannelTest, ChannelTenPlaysDrumsOutsideAZone) {
    Instrument& instrument = *Shared;
    if (GetParam().end != nullptr) {
        SendMpeZone(instrument.midiOut, 15);
        const Heard inZone = Hear(instrument, DrumChannel);
        ASSERT_NEAR(inZone.note, MpeNote, ToleranceSemitones);
        GetParam().end(instrument.midiOut);
    }
    instrument.SendSettings(Range);
    instrument.midiOut.OutProgramChange(DrumChannel, Ocarina);
    const Heard drums = Hear(instrument, DrumChannel);
    EXPECT_LT(drums.heldRms, 0.002);
    // The melodic channels keep their voice.
    instrument.midiOut.OutProgramChange(1, Ocarina);
    EXPECT_NEAR(Hear(instrument, 1).note, MpeNote, ToleranceSemitones);
}

INSTANTIATE_TEST_SUITE_P(
    ZoneEnds, BuiltinSynthDrumChannelTest,
    testing::Values(ZoneEnd{"NoZone", nullptr},
                    ZoneEnd{"Closed", [](TMidiOut& m) { m.OutRPN(0, 0, 6, 0); }},
                    ZoneEnd{"ShrunkBelowChannelTen", [](TMidiOut& m) { m.OutRPN(0, 0, 6, 8); }},
                    ZoneEnd{"GeneralMidiReset", [](TMidiOut& m) { m.OutGMReset(); }}),
    [](const testing::TestParamInfo<ZoneEnd>& param) { return param.param.name; });

// Messages sent while the SoundFont is still loading wait and take effect as if they had
// come after: the rendering is the same, sample for sample.
TEST(BuiltinSynthLoading, MessagesBeforeTheSoundFontIsLoadedTakeEffect) {
    auto record = [](bool waitFirst, MMRESULT& stateAtSend) {
        std::unique_ptr<BuiltinSynth> synth;
        BuiltinSynth::Config config;
        config.output = BuiltinSynth::Output::Offline;
        EXPECT_EQ(BuiltinSynth::Open(config, synth), MMSYSERR_NOERROR);
        if (waitFirst) {
            EXPECT_TRUE(synth->WaitUntilLoaded(60s));
        }
        stateAtSend = synth->LoadState();
        const std::vector<std::vector<std::uint8_t>> messages = {
            {0xB0, 0x7B, 0x00}, {0xC0, 0x4F},       {0xB0, 0x65, 0x00},
            {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x12}, {0xE0, 0x00, 0x40},
            {0xE0, 0x29, 0x5A}, {0xB0, 0x0B, 0x64}, {0x90, 0x48, 0x7F}};
        for (const auto& message : messages) {
            EXPECT_EQ(synth->Send(message), MMSYSERR_NOERROR);
        }
        EXPECT_TRUE(synth->WaitUntilLoaded(60s));
        SynthRecorder recorder(*synth);
        recorder.Render(1.0);
        return recorder.Recording();
    };
    MMRESULT early = MMSYSERR_NOERROR;
    MMRESULT late = MMSYSERR_NOERROR;
    const std::vector<float> sentEarly = record(false, early);
    const std::vector<float> sentLate = record(true, late);
    EXPECT_EQ(early, MIDIERR_NOTREADY) << "the SoundFont loaded before Open returned";
    EXPECT_EQ(late, MMSYSERR_NOERROR);
    ASSERT_EQ(sentEarly.size(), sentLate.size());
    EXPECT_GT(ToneAnalysis::Rms(sentEarly), 0.005);
    double difference = 0.0;
    for (std::size_t i = 0; i < sentEarly.size(); ++i) {
        difference = std::max(difference, std::abs(double(sentEarly[i]) - sentLate[i]));
    }
    EXPECT_LT(difference, 1e-6);
    // Bend 29h + 5Ah x 128 = 11561, i.e. +3369: the Ocarina at 79.4026.
    const double hz =
        ToneAnalysis::Fundamental(std::span<const float>(sentEarly).subspan(sentEarly.size() / 4),
                                  BuiltinSynth::Config{}.sampleRate);
    EXPECT_NEAR(ToneAnalysis::MidiNote(hz), 79.4026, ToleranceSemitones);
}

} // namespace

} // namespace aerolyre
