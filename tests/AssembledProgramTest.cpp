// The program as main assembles it (Program): the system service, the take's pass-through and
// the window, with the real devices. What the window hears of a device passes every layer in
// between, and the status line says why the real devices cannot sound.
#include "Program.h"
#include "support/JackServer.h"
#include "support/MenuAction.h"
#include "support/ScopedEnv.h"

#include "devices/synth/SoundFontLocator.h"
#include "ui/HandlerBoundary.h"
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/OptionsButton.h"
#include "ui/StatusBar.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The built-in synth finds no audio output: no PulseAudio, no ALSA device, no JACK server.
class NoAudio {
public:
    NoAudio()
        : FFolder(fs::temp_directory_path() / ("aerolyre-program-" + std::to_string(::getpid()))) {
        fs::create_directories(FFolder);
        std::ofstream(FFolder / "asound.conf") << "# no devices\n";
        FPulse = std::make_unique<ScopedEnv>("PULSE_SERVER", "unix:" + (FFolder / "none").string());
        FAlsa = std::make_unique<ScopedEnv>("ALSA_CONFIG_PATH", (FFolder / "asound.conf").string());
        FJack = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", "aerolyre-no-such-server");
    }
    ~NoAudio() {
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }
    NoAudio(const NoAudio&) = delete;
    NoAudio& operator=(const NoAudio&) = delete;

    const fs::path& Folder() const { return FFolder; }

private:
    fs::path FFolder;
    std::unique_ptr<ScopedEnv> FPulse, FAlsa, FJack;
};

class AssembledProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::SetPresenter(
            [this](MessageBox::Kind, const QString& text) { Boxes.push_back(text.toStdString()); });
    }
    void TearDown() override {
        Run.reset();
        MessageBox::SetPresenter({});
    }

    /// The program with its window shown, as main makes it.
    TFormMain& Start(StartOptions options = {}, SystemMidiOutService::Options service = {}) {
        Run = std::make_unique<Program>(Table, std::move(options), std::move(service));
        TFormMain& window = Run->OpenWindow();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }

    QString Status() const { return Run->Window()->STBar->SimpleText(); }
    bool WaitForStatus(const QString& text, std::chrono::milliseconds timeout = 20s) {
        return QTest::qWaitFor([&] { return Status() == text; }, static_cast<int>(timeout.count()));
    }

    const OptionTable Table{ProgramOptionChecks()};
    std::unique_ptr<Program> Run;
    std::vector<std::string> Boxes;
};

// One layer between the window and the device, and what it answers.
struct Layer {
    const char* name;
    std::function<MMRESULT(HMIDIOUT, std::string&)> state;
    std::function<std::uint32_t(HMIDIOUT)> peers;
};

std::vector<Layer> Layers(Program& program, TMidiOut& midi) {
    return {
        {"system service",
         [&](HMIDIOUT handle, std::string& reason) {
             return program.Service().GetDeviceState(handle, reason);
         },
         [&](HMIDIOUT handle) {
             std::uint32_t count = 0;
             EXPECT_EQ(program.Service().GetPeerConnections(handle, count), MMSYSERR_NOERROR);
             return count;
         }},
        {"take's pass-through",
         [&](HMIDIOUT handle, std::string& reason) {
             return program.Take().Service().GetDeviceState(handle, reason);
         },
         [&](HMIDIOUT handle) {
             std::uint32_t count = 0;
             EXPECT_EQ(program.Take().Service().GetPeerConnections(handle, count),
                       MMSYSERR_NOERROR);
             return count;
         }},
        {"TMidiOut", [&](HMIDIOUT, std::string& reason) { return midi.OutputState(reason); },
         [&](HMIDIOUT) { return midi.PeerConnections(); }},
    };
}

// The built-in synth with no audio output: every layer says so, with the device's reason.
TEST_F(AssembledProgramTest, TheDevicesStateReachesEveryLayer) {
    const NoAudio noAudio;
    Program program(Table, {}, {});
    TMidiOut midi(program.Take().Service());
    ASSERT_TRUE(midi.Open(-1));
    const auto handle = static_cast<HMIDIOUT>(midi.GetMidiOutHandle());
    BuiltinSynth* synth = program.Service().SynthOf(handle);
    ASSERT_NE(synth, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return synth->LoadState() != MIDIERR_NOTREADY; }, 60000));
    ASSERT_EQ(synth->LoadState(), MIDIERR_NOAUDIO);
    for (const Layer& layer : Layers(program, midi)) {
        std::string reason;
        EXPECT_EQ(layer.state(handle, reason), MIDIERR_NOAUDIO) << layer.name;
        EXPECT_EQ(reason, "the built-in synth found no audio output") << layer.name;
        EXPECT_EQ(layer.peers(handle), 0u) << layer.name;
    }
}

// The status line of the real window, for the ways the built-in synth cannot sound.
TEST_F(AssembledProgramTest, TheWindowSaysWhyTheBuiltInSynthCannotSound) {
    const NoAudio noAudio;
    Start();
    EXPECT_TRUE(WaitForStatus(QStringLiteral("No sound: the built-in synth found no audio output")))
        << Status().toStdString();
}

// The menu's SoundFont… refuses a file that is no SoundFont with the command line's words, and
// the SoundFont in use stays.
TEST_F(AssembledProgramTest, TheMenuRefusesAFileThatIsNoSoundFont) {
    const NoAudio noAudio;
    TFormMain& window = Start();
    QAction* soundFont = FindAction(window.BtnOptions->Menu(), QStringLiteral("SoundFont…"));
    ASSERT_NE(soundFont, nullptr);
    RunHandler([&window, soundFont] { window.BtnOptions->FileChosen(soundFont, "/etc/passwd"); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "FluidSynth does not take \"/etc/passwd\" as a SoundFont (.sf2 or .sf3)");
    EXPECT_EQ(Run->Service().SoundFont(), "");
}

class AssembledOnJackTest : public AssembledProgramTest {
protected:
    void SetUp() override {
        AssembledProgramTest::SetUp();
        if (const std::string missing = JackServer::MissingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(Server.Start()) << Server.Log();
    }
    void TearDown() override {
        AssembledProgramTest::TearDown(); // the clients leave before the server stops
    }

    bool Connect(const std::string& from, const std::string& to) {
        QProcess connect;
        connect.setProcessEnvironment(Server.Environment());
        connect.start(QStringLiteral("jack_connect"),
                      {QString::fromStdString(from), QString::fromStdString(to)});
        return connect.waitForFinished(10000) && connect.exitCode() == 0;
    }

    JackServer Server;
};

// The virtual port counts its peers, and every layer passes the count on.
TEST_F(AssembledOnJackTest, ThePeersOfTheVirtualPortReachEveryLayer) {
    MidiDump dump(Server, "aerolyre-layer-dump");
    ASSERT_TRUE(dump.Start());
    Program program(Table, {}, {});
    TMidiOut midi(program.Take().Service());
    const int virtualPort = midi.DeviceCount() - 1;
    ASSERT_EQ(midi.GetDeviceName(virtualPort), SystemMidiOutService::VirtualPortName);
    ASSERT_TRUE(midi.Open(virtualPort)) << midi.ErrMsg;
    const auto handle = static_cast<HMIDIOUT>(midi.GetMidiOutHandle());
    for (const Layer& layer : Layers(program, midi)) {
        EXPECT_EQ(layer.peers(handle), 0u) << layer.name;
    }
    ASSERT_TRUE(Connect("Aerolyre:virtual_out", dump.PortName()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return midi.PeerConnections() == 1; }, 10000));
    for (const Layer& layer : Layers(program, midi)) {
        std::string reason;
        EXPECT_EQ(layer.state(handle, reason), MMSYSERR_NOERROR) << layer.name;
        EXPECT_EQ(layer.peers(handle), 1u) << layer.name;
    }
}

// A SoundFont that begins as one and breaks off: the synth has its audio output (through the
// JACK server), and the window says that the file does not load.
TEST_F(AssembledOnJackTest, TheWindowSaysWhenTheSoundFontDoesNotLoad) {
    const std::string whole = SoundFontLocator::Find();
    ASSERT_FALSE(whole.empty()) << "no GM SoundFont installed";
    const fs::path broken =
        fs::temp_directory_path() / ("aerolyre-broken-" + std::to_string(::getpid()) + ".sf2");
    {
        std::ifstream in(whole, std::ios::binary);
        std::vector<char> head(4096);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(broken, std::ios::binary).write(head.data(), in.gcount());
    }
    SystemMidiOutService::Options service;
    service.soundFont = broken.string();
    Start({}, service);
    EXPECT_TRUE(
        WaitForStatus(QStringLiteral("No sound: the built-in synth cannot load the SoundFont ") +
                      QString::fromStdString(broken.string())))
        << Status().toStdString();
    fs::remove(broken);
}

// A port that goes away while it is played, and one that is gone when it is chosen.
TEST_F(AssembledOnJackTest, TheWindowSaysWhenThePlayedPortHasGone) {
    auto dump = std::make_unique<MidiDump>(Server, "aerolyre-gone-dump");
    ASSERT_TRUE(dump->Start());
    const std::string port = dump->PortName();
    StartOptions options;
    options.port = "aerolyre-gone-dump";
    TFormMain& window = Start(options);
    ASSERT_EQ(window.CmbMidiDevice->currentText().toStdString(), port);
    ASSERT_TRUE(dump->WaitForMessages(6, 10s));
    dump->Stop();
    QTest::mousePress(window.ImgBoard, Qt::LeftButton, Qt::NoModifier, QPoint(496, 200));
    QTest::mouseRelease(window.ImgBoard, Qt::LeftButton, Qt::NoModifier, QPoint(496, 200));
    EXPECT_TRUE(WaitForStatus(QString::fromStdString("No sound: the port " + port + " has gone")))
        << Status().toStdString();

    // Chosen again while it is still gone: it does not open, and the window says why.
    window.CmbMidiDeviceClick(window.CmbMidiDevice);
    EXPECT_TRUE(WaitForStatus(QStringLiteral("No sound: the MIDI port has gone away")))
        << Status().toStdString();
}

} // namespace

} // namespace aerolyre
