// The whole window used at random through the window system's events, and output devices
// that fail under it. Checked throughout: nothing crashes, every error ends in a message box
// and the program goes on, and once the user holds no button no note is left sounding.
//
// Environment:
//   AEROLYRE_WINDOW_SEED=n     replays sequence n alone (its seed is printed on failure)
//   AEROLYRE_WINDOW_SEEDS=n    runs n sequences (enough for 100,000 actions unless given)
//   AEROLYRE_WINDOW_FIRST_SEED=n  the seed of the first sequence (1 unless given)
//   AEROLYRE_WINDOW_ACTIONS=n  actions per sequence
//   AEROLYRE_WINDOW_TRACE=1    prints every action as it happens
#include "FormMainU.h"
#include "support/NoteTrackingMidiOutService.h"
#include "support/UserMouse.h"
#include "support/WindowRandomDriver.h"
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace aerolyre {

// The sanitizer build runs fewer actions: the same paths, at several times the cost.
#ifndef AEROLYRE_WINDOW_RANDOM_ACTIONS
#define AEROLYRE_WINDOW_RANDOM_ACTIONS 100000
#endif

namespace {

using Strings = std::vector<std::string>;

constexpr int DefaultActionsPerSequence = 400;

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

std::string Hex(std::uint32_t msg) {
    return RecordingMidiOutService::HexOf(msg);
}

// ---- A window on the note-tracking service, used through the window system ----

class WindowFixture : public ::testing::Test {
protected:
    /// A message box that a handler showed.
    struct Box {
        MessageBox::Kind kind;
        QString text;
    };

    void SetUp() override {
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            Boxes.push_back({kind, text});
        });
        Service.DeviceNames = {"Synth A", "Port B"};
        ConfigureService();
        Form = std::make_unique<TFormMain>(Service, Table);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Activate();
        Mouse.Rest();
    }

    void TearDown() override {
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if (Mouse.Held() & button) {
                Mouse.Release(Window(), button, QPoint(0, 0));
            }
        }
        Form.reset();
        MessageBox::SetPresenter({});
    }

    /// Runs before the window is created.
    virtual void ConfigureService() {}

    QWindow* Window() const { return Form->windowHandle(); }
    void Activate() {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    /// A point of the board in the window's coordinates.
    QPoint OnBoard(int x, int y) const { return Form->ImgBoard->mapTo(Form.get(), QPoint(x, y)); }
    void Press(Qt::MouseButton button, QPoint board) {
        Mouse.Press(Window(), button, OnBoard(board.x(), board.y()));
    }
    void Move(QPoint board) { Mouse.Move(Window(), OnBoard(board.x(), board.y())); }
    void Release(Qt::MouseButton button, QPoint board) {
        Mouse.Release(Window(), button, OnBoard(board.x(), board.y()));
    }
    void Click(QWidget* control) {
        const QPoint at = ControlCentre(Form.get(), control);
        Mouse.Press(Window(), Qt::LeftButton, at);
        Mouse.Release(Window(), Qt::LeftButton, at);
    }
    void Key(Qt::Key key) { QTest::keyClick(QGuiApplication::focusWindow(), key); }

    /// Chooses an item of the device box as a user does: opens the list and picks it.
    void ChooseDevice(int item) {
        Click(Form->CmbMidiDevice);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        Key(Qt::Key_Home);
        for (int i = 0; i < item; ++i) {
            Key(Qt::Key_Down);
        }
        Key(Qt::Key_Return);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_EQ(Form->CmbMidiDevice->currentIndex(), item);
    }

    void StepVoice(Qt::ArrowType direction) { Click(SpinArrow(Form->SpnVoice, direction)); }

    /// The settings sequence on channel 1 with range 18.
    static Strings Settings(int program) {
        char programChange[16];
        std::snprintf(programChange, sizeof programChange, "C0 %02X 00", program);
        return {"B0 7B 00", programChange, "B0 65 00", "B0 64 00", "B0 06 12", "E0 00 40"};
    }

    /// The messages accepted since the last call, each as "B0 7B 00".
    Strings Accepted() {
        Strings out;
        for (; FSeen < Service.Sent.size(); ++FSeen) {
            out.push_back(Hex(Service.Sent[FSeen].second));
        }
        return out;
    }

    NoteTrackingMidiOutService Service;
    OptionTable Table;
    std::unique_ptr<TFormMain> Form;
    UserMouse Mouse;
    std::vector<Box> Boxes;

private:
    std::size_t FSeen = 0;
};

// ---- Held buttons released where the board cannot see it ----

using HeldButtonsTest = WindowFixture;

TEST_F(HeldButtonsTest, AChordHeldAcrossAModalDialogEndsEachNoteOnItsRelease) {
    Press(Qt::RightButton, {300, 200});
    {
        QDialog dialog(Form.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QCoreApplication::processEvents();
    }
    Activate();
    Accepted();
    // The right button is still down: Qt starts no capture for the left one.
    Press(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"E0 42 40", "B0 0B 3F", "90 48 7F"}));
    Release(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"80 48 00"}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
    Release(Qt::RightButton, {500, 200});
    EXPECT_TRUE(Accepted().empty());
}

TEST_F(HeldButtonsTest, AButtonReleasedWhileTheDeviceListIsOpenEndsTheNote) {
    Click(Form->SpnCH->lineEdit());
    Key(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), Form->CmbMidiDevice);
    Press(Qt::LeftButton, {500, 200});
    Accepted();
    Key(Qt::Key_Space);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    Release(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"80 48 00"}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---- Devices that fail under the window ----

class FailingDeviceTest : public WindowFixture {
protected:
    /// Plays and changes settings as a user would while the device is in trouble: nothing
    /// may show a box, and the window must follow the mouse and the boxes all the same.
    void UseTheWindow() {
        Press(Qt::LeftButton, {496, 199});
        EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "Note=C (72 0.00)  Vol=64");
        Move({700, 50});
        Release(Qt::LeftButton, {700, 50});
        EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
        const QString voice = Form->EditVoice->text();
        StepVoice(Qt::UpArrow);
        EXPECT_NE(Form->EditVoice->text(), voice);
        Click(Form->BtnClear);
        Form->resize(700, 400);
        Form->resize(994, 452);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Boxes.empty()) << Boxes.front().text.toStdString();
    }

    /// Handles of the devices that are open.
    std::set<HMIDIOUT> OpenHandles() const {
        std::set<HMIDIOUT> open;
        for (const auto& [handle, device] : Service.Devices) {
            if (device.open) {
                open.insert(handle);
            }
        }
        return open;
    }
};

TEST_F(FailingDeviceTest, ADeviceThatWillNotOpenDropsEverythingUntilItIsChosenAgain) {
    const struct {
        int item;
        MMRESULT code;
        const char* opened; ///< as the service logs the device id
    } cases[] = {
        {0, MMSYSERR_ALLOCATED, "-1"},
        {1, MIDIERR_NODEVICE, "0"},
        {2, MMSYSERR_NOMEM, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        const HMIDIOUT before = Service.LastHandle();
        Service.Log.clear();
        Service.FailOpen = c.code;
        ChooseDevice(c.item);
        EXPECT_EQ(Service.Log,
                  (Strings{"reset " + std::to_string(before), "close " + std::to_string(before),
                           std::string("open ") + c.opened + " failed"}));
        Accepted();
        UseTheWindow();
        // Nothing reaches any device, and nothing is even tried on a port that is closed.
        EXPECT_TRUE(Accepted().empty());
        EXPECT_TRUE(OpenHandles().empty());
        EXPECT_EQ(Service.SentToClosedHandles(), 0);
        EXPECT_EQ(Service.Refused(), 0);

        Service.FailOpen = 0;
        ChooseDevice(c.item);
        const HMIDIOUT after = Service.LastHandle();
        EXPECT_EQ(OpenHandles(), std::set<HMIDIOUT>{after});
        EXPECT_EQ(std::to_string(static_cast<std::int32_t>(Service.Devices.at(after).id)),
                  c.opened);
        const int program = Form->SpnVoice->value() - 1;
        EXPECT_EQ(Accepted(), Settings(program));
        Press(Qt::LeftButton, {496, 199});
        Release(Qt::LeftButton, {496, 199});
        EXPECT_EQ(Accepted(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F", "80 48 00"}));
        EXPECT_TRUE(Service.Sounding().empty());
    }
}

class FailingFromTheStartTest : public FailingDeviceTest {
protected:
    void ConfigureService() override { Service.FailOpen = MMSYSERR_ALLOCATED; }
};

TEST_F(FailingFromTheStartTest, AWindowThatOpenedNoDeviceWorksAndRecoversWhenOneIsChosen) {
    EXPECT_EQ(Service.Log, (Strings{"open -1 failed"}));
    EXPECT_EQ(Form->EditVoice->text(), "Ocarina");
    UseTheWindow();
    EXPECT_TRUE(Accepted().empty());
    EXPECT_EQ(Service.SentToClosedHandles(), 0);

    Service.FailOpen = 0;
    ChooseDevice(0);
    EXPECT_EQ(Service.Devices.at(Service.LastHandle()).id, MIDI_MAPPER);
    EXPECT_EQ(Accepted(), Settings(0x50));
}

TEST_F(FailingDeviceTest, ADeviceThatRefusesMessagesIsSilencedAndRecoveredByChoosingItAgain) {
    const HMIDIOUT first = Service.LastHandle();
    Accepted();
    Press(Qt::LeftButton, {496, 199});
    EXPECT_EQ(Accepted(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));

    Service.FailShortMsg = MIDIERR_NOTREADY;
    Move({700, 50});
    Release(Qt::LeftButton, {700, 50});
    StepVoice(Qt::UpArrow);
    // Each message was offered once and dropped: bend and expression, the note-off, and
    // the settings sequence. No box, and the window follows the user.
    EXPECT_TRUE(Accepted().empty());
    EXPECT_EQ(Service.Refused(), 2 + 1 + 6);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
    EXPECT_EQ(Form->EditVoice->text(), "Lead 1 (square)");
    // The device missed the note-off: its note sounds on.
    ASSERT_EQ(Service.Sounding().size(), 1u);
    EXPECT_EQ(Service.Sounding()[0].note, 72);

    // Choosing the device again resets it, which ends the note even while it still refuses
    // messages.
    Service.Log.clear();
    ChooseDevice(0);
    const HMIDIOUT second = Service.LastHandle();
    EXPECT_EQ(Service.Log,
              (Strings{"reset " + std::to_string(first), "close " + std::to_string(first),
                       "open -1 " + std::to_string(second)}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_TRUE(Accepted().empty());

    // Once it takes messages again, choosing it sends the settings and it plays.
    Service.FailShortMsg = 0;
    ChooseDevice(0);
    EXPECT_EQ(Accepted(), Settings(0x50));
    Press(Qt::LeftButton, {496, 199});
    Release(Qt::LeftButton, {496, 199});
    EXPECT_EQ(Accepted(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F", "80 48 00"}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(FailingDeviceTest, FailingPreparesAndLongMessagesChangeNothingTheWindowSends) {
    const auto script = [this] {
        Press(Qt::RightButton, {300, 100});
        Move({700, 50});
        Release(Qt::RightButton, {700, 50});
        StepVoice(Qt::UpArrow);
        StepVoice(Qt::DownArrow);
        Click(Form->BtnClear);
        return Accepted();
    };
    Accepted();
    const Strings healthy = script();
    ASSERT_FALSE(healthy.empty());
    Service.FailPrepare = MMSYSERR_NOMEM;
    Service.FailLongMsg = MIDIERR_NOTREADY;
    Service.Log.clear();
    EXPECT_EQ(script(), healthy);
    EXPECT_TRUE(Service.Log.empty());
    EXPECT_EQ(Service.PreparedHeaders, 0);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Service.Sounding().empty());
}

TEST(WindowRandomTest, RandomUseShowsEveryErrorGoesOnAndLeavesNoNoteSounding) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString previousDir = QDir::currentPath();
    const QString workDir = work.path() + QStringLiteral("/saves");
    ASSERT_TRUE(QDir().mkpath(workDir) && QDir::setCurrent(workDir));

    const int replay = EnvironmentNumber("AEROLYRE_WINDOW_SEED", 0);
    const int perSequence = EnvironmentNumber("AEROLYRE_WINDOW_ACTIONS", DefaultActionsPerSequence);
    const int sequences =
        replay != 0
            ? 1
            : EnvironmentNumber("AEROLYRE_WINDOW_SEEDS",
                                (AEROLYRE_WINDOW_RANDOM_ACTIONS + perSequence - 1) / perSequence);
    const int first = EnvironmentNumber("AEROLYRE_WINDOW_FIRST_SEED", 1);
    const bool trace = EnvironmentNumber("AEROLYRE_WINDOW_TRACE", 0) != 0;

    QElapsedTimer clock;
    clock.start();
    WindowRandomDriver::Tally tally;
    long long actions = 0;
    int run = 0;
    int failures = 0;
    for (; run < sequences && failures < 3; ++run) {
        const auto seed = static_cast<std::uint32_t>(replay != 0 ? replay : first + run);
        // Each sequence saves into a directory of its own making.
        ASSERT_TRUE(QDir().mkpath(workDir) && QDir::setCurrent(workDir));
        std::unique_ptr<WindowRandomDriver> sequence;
        try {
            sequence = std::make_unique<WindowRandomDriver>(seed, workDir, trace);
            sequence->Run(perSequence);
            actions += perSequence;
            tally.Add(*sequence);
        } catch (const WindowCheckFailed& broken) {
            ++failures;
            ADD_FAILURE() << "sequence " << seed << ", action "
                          << (sequence ? sequence->ActionIndex() : 0) << ": " << broken.what()
                          << "\nlast actions:\n"
                          << (sequence ? sequence->Recent() : std::string())
                          << "replay with AEROLYRE_WINDOW_SEED=" << seed
                          << " (AEROLYRE_WINDOW_TRACE=1 prints every action)";
        }
    }
    QDir::setCurrent(previousDir);
    std::printf("%lld random actions in %d sequences of %d, %.1f s: %lld notes started, %lld "
                "devices opened, %lld messages refused, %lld images saved, %lld saves failed\n",
                actions, run, perSequence, static_cast<double>(clock.elapsed()) / 1000.0,
                tally.noteOns, tally.opens, tally.refused, tally.saved, tally.saveFailures);
}

} // namespace

} // namespace aerolyre
