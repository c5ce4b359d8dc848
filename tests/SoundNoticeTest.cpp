// The status line says why the instrument cannot sound while no note is held, and clears as
// soon as it can: first through the recording service's answers, then with the real system
// service, the built-in synth with no audio output and then with a JACK server.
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

} // namespace

} // namespace aerolyre
