// The status line says why the instrument cannot sound while no note is held, and clears as
// soon as it can: first through the recording service's answers, then with the real system
// service, the built-in synth with no audio output and then with a JACK server. A port that
// did not take every message lately is a notice of its own, shown as the service words it.
#include "support/BusyPort.h"
#include "support/FormFixture.h"
#include "support/JackServer.h"
#include "support/ScopedEnv.h"

#include "devices/SystemMidiOutService.h"

#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class SoundNoticeTest : public FormFixture {
protected:
    // Waits for the window's check to show text in the status line.
    bool WaitForStatus(const QString& text, std::chrono::milliseconds timeout = 3s) {
        return QTest::qWaitFor([&] { return StatusText() == text; },
                               static_cast<int>(timeout.count()));
    }
};

TEST_F(SoundNoticeTest, TheStatusLineSaysWhyTheOutputCannotSoundUntilItCan) {
    Service.DeviceState = MIDIERR_NOAUDIO;
    Service.DeviceStateReason = "the built-in synth found no audio output";
    const QString notice = QStringLiteral("No sound: the built-in synth found no audio output");
    ASSERT_TRUE(WaitForStatus(notice)) << StatusText().toStdString();

    // A note held shows the note; the notice comes back after the release.
    Press(496, 200);
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("Note=")));
    QTest::qWait(400);
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("Note=")));
    Release(496, 200);
    EXPECT_TRUE(WaitForStatus(notice));

    // Still getting ready is no failure; sounding again clears the notice.
    Service.DeviceState = MIDIERR_NOTREADY;
    EXPECT_TRUE(WaitForStatus(QString()));
    Service.DeviceState = MIDIERR_NODEVICE;
    Service.DeviceStateReason = "the port dump:input has gone";
    EXPECT_TRUE(WaitForStatus(QStringLiteral("No sound: the port dump:input has gone")));
    Service.DeviceState = MMSYSERR_NOERROR;
    EXPECT_TRUE(WaitForStatus(QString()));
}

TEST_F(SoundNoticeTest, ARefusalIsANoticeShownAsItStands) {
    Service.DeviceState = MIDIERR_REFUSED;
    Service.DeviceStateReason = "dump:input did not take 12 messages";
    EXPECT_TRUE(WaitForStatus(QStringLiteral("dump:input did not take 12 messages")))
        << StatusText().toStdString();
    Service.DeviceStateReason = "The built-in synth did not take 1 message";
    EXPECT_TRUE(WaitForStatus(QStringLiteral("The built-in synth did not take 1 message")));
    Service.DeviceState = MMSYSERR_NOERROR;
    EXPECT_TRUE(WaitForStatus(QString()));
}

TEST_F(SoundNoticeTest, ADeviceThatDoesNotOpenSaysWhy) {
    Service.FailOpen = MIDIERR_NOSOUNDFONT;
    Form->CmbMidiDevice->setFocus();
    Form->CmbMidiDeviceClick(Form->CmbMidiDevice);
    EXPECT_TRUE(WaitForStatus(QStringLiteral("No sound: no General MIDI SoundFont was found for "
                                             "the built-in synth (install fluid-soundfont-gm)")))
        << StatusText().toStdString();
    Service.FailOpen = 0;
    Form->CmbMidiDeviceClick(Form->CmbMidiDevice);
    EXPECT_TRUE(WaitForStatus(QString()));
}

// The real system service: with no PulseAudio, no ALSA device and no JACK server, the built-in
// synth opens at once and finds out later that it cannot sound; with a JACK server, choosing
// the default port again plays through it, and the notice goes.
class RealSoundNoticeTest : public SoundNoticeTest {
protected:
    void ConfigureService() override {
        Folder = fs::temp_directory_path() / ("aerolyre-notice-" + std::to_string(::getpid()));
        fs::create_directories(Folder);
        std::ofstream(Folder / "asound.conf") << "# no devices\n";
        Pulse =
            std::make_unique<ScopedEnv>("PULSE_SERVER", "unix:" + (Folder / "no-pulse").string());
        Alsa = std::make_unique<ScopedEnv>("ALSA_CONFIG_PATH", (Folder / "asound.conf").string());
        Jack = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", "aerolyre-no-such-server");
        System = std::make_unique<SystemMidiOutService>();
    }
    MidiOutService& ServiceInUse() override { return *System; }
    void TearDown() override {
        SoundNoticeTest::TearDown();
        System.reset();
        fs::remove_all(Folder);
    }

    fs::path Folder;
    std::unique_ptr<ScopedEnv> Pulse, Alsa, Jack;
    std::unique_ptr<SystemMidiOutService> System;
};

TEST_F(RealSoundNoticeTest, TheBuiltInSynthWithoutAudioThenWithAJackServer) {
    if (const std::string missing = JackServer::MissingTools(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    EXPECT_TRUE(
        WaitForStatus(QStringLiteral("No sound: the built-in synth found no audio output"), 60s))
        << StatusText().toStdString();

    JackServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    Form->CmbMidiDeviceClick(Form->CmbMidiDevice);
    EXPECT_TRUE(WaitForStatus(QString(), 60s)) << StatusText().toStdString();
    Form.reset(); // closes the synth's JACK client before the server stops
}

// The real system service on a port that stops taking messages while a note is played and
// released: the status line says so once the note is let go, the note-off goes out as soon as
// the port takes messages again with nothing played, and the notice goes a while later.
class BusyPortNoticeTest : public SoundNoticeTest {
protected:
    void ConfigureService() override {
        SystemMidiOutService::Options options = BusyPort::Options(Port);
        options.clock = [this] { return Now; };
        System = std::make_unique<SystemMidiOutService>(std::move(options));
    }
    MidiOutService& ServiceInUse() override { return *System; }
    void TearDown() override {
        SoundNoticeTest::TearDown();
        System.reset();
    }

    std::shared_ptr<BusyPort> Port = std::make_shared<BusyPort>();
    std::chrono::steady_clock::time_point Now = std::chrono::steady_clock::now();
    std::unique_ptr<SystemMidiOutService> System;
};

TEST_F(BusyPortNoticeTest, TheStatusLineSaysThePortDidNotTakeMessagesAndTheNoteStillEnds) {
    ASSERT_EQ(Form->CmbMidiDevice->itemText(1).toStdString(), BusyPort::Name);
    Form->CmbMidiDevice->setCurrentIndex(1);
    Form->CmbMidiDeviceClick(Form->CmbMidiDevice);
    ASSERT_EQ(Port->Taken().size(), 6u); // the settings sequence

    Press(300, 200);
    const std::vector<std::string> struck = Port->Taken();
    Port->SetRoom(0);
    for (int x = 301; x < 400; ++x) {
        MoveTo(x, 200);
    }
    Release(400, 200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return StatusText().startsWith(QStringLiteral("busy:input did not take ")); }, 3000))
        << StatusText().toStdString();
    EXPECT_EQ(Port->Taken(), struck);

    Port->SetRoom(BusyPort::Unlimited);
    SoundingNotes sounding;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            sounding = SoundingNotes();
            for (const std::string& hex : Port->Taken()) {
                std::vector<std::uint8_t> bytes;
                for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
                    bytes.push_back(
                        static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
                }
                sounding.Track(bytes);
            }
            return Port->Taken().size() > struck.size() && sounding.Empty();
        },
        3000))
        << "a note still sounds";
    EXPECT_TRUE(StatusText().startsWith(QStringLiteral("busy:input did not take ")));
    Now += SystemMidiOutService::RefusalNoticeTime;
    EXPECT_TRUE(WaitForStatus(QString())) << StatusText().toStdString();
}

} // namespace

} // namespace aerolyre
