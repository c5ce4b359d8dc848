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
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"
#include "support/NoteTrackingMidiOutService.h"
#include "support/UserMouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace aerolyre {

// The sanitizer build runs fewer actions: the same paths, at several times the cost.
#ifndef AEROLYRE_WINDOW_RANDOM_ACTIONS
#define AEROLYRE_WINDOW_RANDOM_ACTIONS 100000
#endif

namespace {

using Strings = std::vector<std::string>;
using Note = NoteTrackingMidiOutService::Note;

constexpr int DefaultActionsPerSequence = 400;

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

std::string Hex(std::uint32_t msg) {
    return RecordingMidiOutService::HexOf(msg);
}

/// A message box that a handler showed.
struct Box {
    MessageBox::Kind kind;
    QString text;
};

const QRegularExpression
    SavedText(QStringLiteral("^Bitmap File:  (Aerolyre_\\d{8}_\\d{6}\\.bmp)  was saved\\.$"));
const QRegularExpression
    SaveFailedText(QStringLiteral("^Cannot save the image as Aerolyre_\\d{8}_\\d{6}\\.bmp: .+"));

/// A check of the window that did not hold.
class Broken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) {
    throw Broken(what);
}

QPoint Centre(QWidget* form, QWidget* control) {
    return control->mapTo(form, control->rect().center());
}

QToolButton* Arrow(SpinEdit* box, Qt::ArrowType type) {
    for (QToolButton* button : box->findChildren<QToolButton*>()) {
        if (button->arrowType() == type) {
            return button;
        }
    }
    throw Broken("spin edit without its arrow buttons");
}

// ---- One random sequence on a window of its own ----

/// With tracing on: each press and release as Qt hands it on, first to the window, then to
/// the widget it chose (none when it chose no widget).
class MouseButtonPrinter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick ||
            event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            std::printf("        %s %s %s, button %d, buttons down %d\n",
                        event->type() == QEvent::MouseButtonRelease ? "release to" : "press to",
                        watched->metaObject()->className(),
                        watched->objectName().toStdString().c_str(), int(mouse->button()),
                        int(mouse->buttons()));
        }
        return false;
    }
};

class RandomSequence {
public:
    RandomSequence(std::uint32_t seed, const QString& workDir, bool trace)
        : FRandom(seed), FWorkDir(workDir), FTrace(trace) {
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            FBoxes.push_back({kind, text});
        });
        // What one sequence cut must not be pasted by the next.
        QGuiApplication::clipboard()->clear();
        const int devices = Pick(4);
        for (int i = 0; i < devices; ++i) {
            FService.DeviceNames.push_back("Port " + std::to_string(i));
        }
        FForm = std::make_unique<TFormMain>(FService);
        if (FTrace) {
            qApp->installEventFilter(&FPrinter);
        }
    }

    ~RandomSequence() {
        qApp->removeEventFilter(&FPrinter);
        FForm.reset();
        MessageBox::SetPresenter({});
    }

    RandomSequence(const RandomSequence&) = delete;
    RandomSequence& operator=(const RandomSequence&) = delete;

    /// Runs count actions, ends the sequence as a user would and checks the window. Throws
    /// Broken when a check fails.
    void Run(int count) {
        FForm->show();
        if (!QTest::qWaitForWindowExposed(FForm.get())) {
            Fail("the window was not shown");
        }
        Activate();
        FMouse.Rest();
        for (FAction = 0; FAction < count; ++FAction) {
            OneAction();
            TraceSent();
            CheckAfterAction();
        }
        Finish();
    }

    /// The last actions, oldest first, for the failure report.
    std::string Recent() const {
        std::string text;
        for (const std::string& line : FRecent) {
            text += "  " + line + "\n";
        }
        return text;
    }

    int ActionIndex() const { return FAction; }

    /// What a sequence did, summed for the report.
    struct Tally {
        long long noteOns = 0;
        long long opens = 0;
        long long refused = 0;
        long long saved = 0;
        long long saveFailures = 0;

        void Add(const RandomSequence& sequence) {
            for (const auto& sent : sequence.FService.Sent) {
                noteOns += (sent.second & 0xF0) == 0x90 ? 1 : 0;
            }
            for (const auto& [handle, device] : sequence.FService.Devices) {
                opens += handle != 0 ? 1 : 0;
            }
            refused += sequence.FService.Refused();
            for (const Box& box : sequence.FBoxes) {
                (box.kind == MessageBox::Kind::Plain ? saved : saveFailures) += 1;
            }
        }
    };

private:
    // ---- Choices ----

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }
    bool Chance(int percent) { return Pick(100) < percent; }
    int Between(int low, int high) { return low + Pick(high - low + 1); }

    QWindow* Window() const { return FForm->windowHandle(); }
    QRect Board() const {
        return {FForm->ImgBoard->mapTo(FForm.get(), QPoint(0, 0)), FForm->ImgBoard->size()};
    }
    QPoint OnBoard() {
        const QRect board = Board();
        // The first and last columns and rows are edge cases of their own.
        const int x = Chance(5) ? (Chance(50) ? 0 : board.width() - 1) : Pick(board.width());
        const int y = Chance(5) ? (Chance(50) ? 0 : board.height() - 1) : Pick(board.height());
        return board.topLeft() + QPoint(x, y);
    }
    QPoint InWindow() { return {Pick(FForm->width()), Pick(FForm->height())}; }
    QPoint Anywhere() {
        return {Between(-150, FForm->width() + 150), Between(-150, FForm->height() + 150)};
    }
    static std::string At(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }
    static std::string ButtonName(Qt::MouseButton button) {
        switch (button) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        case Qt::MiddleButton:
            return "middle";
        default:
            return "back";
        }
    }
    SpinEdit* AnyBox() {
        SpinEdit* boxes[] = {FForm->SpnNote, FForm->SpnVoice, FForm->SpnRange, FForm->SpnCH};
        return boxes[Pick(4)];
    }

    void Log(std::string line) {
        line = std::to_string(FAction) + ": " + line;
        if (FTrace) {
            std::printf("%s\n", line.c_str());
        }
        FRecent.push_back(std::move(line));
        if (FRecent.size() > 40) {
            FRecent.pop_front();
        }
    }

    /// With tracing on, the messages the device accepted since the last call.
    void TraceSent() {
        if (!FTrace) {
            return;
        }
        for (; FSentSeen < FService.Sent.size(); ++FSentSeen) {
            std::printf("      sent %s to %zu\n", Hex(FService.Sent[FSentSeen].second).c_str(),
                        static_cast<std::size_t>(FService.Sent[FSentSeen].first));
        }
        const QWidget* focus = QApplication::focusWidget();
        std::printf("      focus %s%s%s\n",
                    focus != nullptr ? focus->metaObject()->className() : "none",
                    focus != nullptr && focus->parentWidget() != nullptr
                        ? (" in " + focus->parentWidget()->objectName().toStdString()).c_str()
                        : "",
                    QApplication::activePopupWidget() != nullptr ? ", a list is open" : "");
        std::fflush(stdout);
    }

    // ---- Actions ----

    void OneAction() {
        const int roll = Pick(1000);
        if (roll < 250) {
            Press();
        } else if (roll < 540) {
            Move();
        } else if (roll < 680) {
            Release();
        } else if (roll < 700) {
            const int ms = Pick(700);
            Log("wait " + std::to_string(ms) + " ms");
            FMouse.Wait(ms);
        } else if (roll < 790) {
            Key();
        } else if (roll < 830) {
            TypeInto(AnyBox());
        } else if (roll < 860) {
            StepWithArrow(AnyBox());
        } else if (roll < 885) {
            ClickOn(AnyBox()->lineEdit(), "focus a box");
        } else if (roll < 895) {
            ClickOn(FForm->EditVoice, "focus the voice name");
        } else if (roll < 920) {
            ChooseDevice();
        } else if (roll < 935) {
            ClickOn(FForm->BtnClear, "Clear");
        } else if (roll < 945) {
            ClickOn(FForm->CBDraw, "Draw");
        } else if (roll < 948) {
            SaveImage();
        } else if (roll < 963) {
            Resize();
        } else if (roll < 973) {
            OtherWindow();
        } else if (roll < 980) {
            ModalDialog();
        } else if (roll < 996) {
            DeviceFault();
        } else {
            StorageFault();
        }
    }

    void Press() {
        std::vector<Qt::MouseButton> free;
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if (!(FMouse.Held() & button)) {
                free.push_back(button);
            }
        }
        if (free.empty()) {
            return Release();
        }
        const Qt::MouseButton button = free[static_cast<std::size_t>(Pick(int(free.size())))];
        const QPoint at = Chance(85) ? OnBoard() : InWindow();
        const bool first = FMouse.Held() == Qt::NoButton;
        const QWidget* under = FForm->childAt(at);
        ActivateOnClick();
        Log("press " + ButtonName(button) + " at " + At(at));
        FMouse.Press(Window(), button, at);
        // The arrows repeat and the device box opens on timers while held: their outcome
        // would depend on the machine's speed, so these presses are let go at once.
        if (first &&
            (qobject_cast<const QToolButton*>(under) != nullptr || under == FForm->CmbMidiDevice)) {
            Log("release " + ButtonName(button) + " at once");
            FMouse.Release(Window(), button, at);
        }
    }

    void Move() {
        // Without a button held the window sees the mouse only while it is over it.
        const QPoint at = FMouse.Held() != Qt::NoButton ? Anywhere() : InWindow();
        Log("move to " + At(at));
        FMouse.Move(Window(), at);
    }

    void Release() {
        std::vector<Qt::MouseButton> held;
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if (FMouse.Held() & button) {
                held.push_back(button);
            }
        }
        if (held.empty()) {
            return Move();
        }
        const Qt::MouseButton button = held[static_cast<std::size_t>(Pick(int(held.size())))];
        const QPoint at = Anywhere();
        Log("release " + ButtonName(button) + " at " + At(at));
        FMouse.Release(Window(), button, at);
    }

    void Key() {
        static const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* name;
        } keys[] = {
            {Qt::Key_Up, Qt::NoModifier, "Up"},
            {Qt::Key_Down, Qt::NoModifier, "Down"},
            {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
            {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
            {Qt::Key_Delete, Qt::NoModifier, "Delete"},
            {Qt::Key_Home, Qt::NoModifier, "Home"},
            {Qt::Key_End, Qt::NoModifier, "End"},
            {Qt::Key_Space, Qt::NoModifier, "Space"},
            {Qt::Key_Return, Qt::NoModifier, "Return"},
            {Qt::Key_Escape, Qt::NoModifier, "Escape"},
            {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
            {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
            {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        };
        // Keys reach the window that has the focus, whichever that is.
        QWindow* target = QGuiApplication::focusWindow();
        if (target == nullptr) {
            Log("key: no window has the focus");
            return;
        }
        if (Chance(30)) {
            const char typed = "0123456789+-.a "[Pick(15)];
            Log(std::string("type '") + typed + "'");
            QTest::keyClick(target, typed);
            return;
        }
        const auto& key = keys[Pick(std::size(keys))];
        Log(std::string("key ") + key.name);
        QTest::keyClick(target, key.key, key.modifiers);
    }

    /// Text a user might type into a box: numbers inside and outside its limits, signs,
    /// decimals, nothing at all, or far too many digits.
    std::string RandomText() {
        switch (Pick(6)) {
        case 0:
            return "";
        case 1:
            return std::to_string(Between(-20, 200));
        case 2:
            return "99999999999";
        case 3:
            return std::string(1, "+-."[Pick(3)]);
        case 4: {
            std::string text;
            const int length = Between(1, 4);
            for (int i = 0; i < length; ++i) {
                text += "0123456789+-.x"[Pick(14)];
            }
            return text;
        }
        default:
            return std::to_string(Between(1, 128));
        }
    }

    void TypeInto(SpinEdit* box) {
        const std::string text = RandomText();
        ClickOn(box->lineEdit(), "focus " + box->objectName().toStdString());
        QWindow* target = QGuiApplication::focusWindow();
        if (target == nullptr) {
            return;
        }
        Log("select all and type '" + text + "'");
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.empty()) {
            QTest::keyClick(target, Qt::Key_Delete);
        }
        for (const char c : text) {
            QTest::keyClick(target, c);
        }
        if (Chance(40)) {
            Log("Tab");
            QTest::keyClick(target, Qt::Key_Tab);
        }
    }

    void StepWithArrow(SpinEdit* box) {
        const bool up = Chance(50);
        ClickOn(Arrow(box, up ? Qt::UpArrow : Qt::DownArrow),
                std::string(up ? "up" : "down") + " arrow of " + box->objectName().toStdString());
    }

    /// A left click on a control. While a button is held the click goes where the held
    /// button took the mouse, as with a real mouse; with the left one held there is none.
    bool ClickOn(QWidget* control, const std::string& what) {
        if (FMouse.Held() & Qt::LeftButton) {
            Log(what + ": no click, the left button is held");
            return false;
        }
        const QPoint at = Centre(FForm.get(), control);
        if (!FForm->rect().contains(at)) {
            Log(what + ": out of sight in a window this small");
            return false;
        }
        ActivateOnClick();
        Log("click " + what + " at " + At(at));
        FMouse.Press(Window(), Qt::LeftButton, at);
        FMouse.Release(Window(), Qt::LeftButton, at);
        return true;
    }

    void ChooseDevice() {
        ClickOn(FForm->CmbMidiDevice, "the device box");
        QWindow* target = QGuiApplication::focusWindow();
        if (target == nullptr) {
            return;
        }
        const int steps = Pick(4);
        for (int i = 0; i < steps; ++i) {
            const bool down = Chance(60);
            Log(down ? "key Down" : "key Up");
            QTest::keyClick(target, down ? Qt::Key_Down : Qt::Key_Up);
        }
        const bool choose = Chance(85);
        Log(choose ? "key Return" : "key Escape");
        QTest::keyClick(target, choose ? Qt::Key_Return : Qt::Key_Escape);
    }

    bool Quiet() const {
        return FMouse.Held() == Qt::NoButton && QApplication::activePopupWidget() == nullptr &&
               QApplication::activeWindow() == FForm.get();
    }

    void SaveImage() {
        const bool quiet = Quiet();
        const std::size_t before = FBoxes.size();
        const bool clicked = ClickOn(FForm->BtnBitmap, "Save Image");
        // With nothing in the way the click saves or reports the failure: one box either way.
        if (quiet && clicked) {
            if (FBoxes.size() != before + 1) {
                Fail("Save Image showed no message box");
            }
            if (!(FBoxes.back().kind ==
                  (FStorageFails ? MessageBox::Kind::Error : MessageBox::Kind::Plain))) {
                Fail("Save Image showed the wrong kind of box: " +
                     FBoxes.back().text.toStdString());
            }
        }
    }

    void Resize() {
        const QSize size(Between(250, 1300), Between(150, 800));
        Log("resize to " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        FForm->resize(size);
        QCoreApplication::processEvents();
    }

    void OtherWindow() {
        Log("another window takes the focus");
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        if (!QTest::qWaitForWindowActive(&other)) {
            Fail("the other window did not become active");
        }
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if ((FMouse.Held() & button) && Chance(50)) {
                Log("release " + ButtonName(button) + " over it");
                FMouse.Release(other.windowHandle(), button, QPoint(Pick(200), Pick(100)));
            }
        }
        if (Chance(50)) {
            Log("back to the window");
            other.hide();
            Activate();
        }
    }

    void ModalDialog() {
        Log("a modal dialog comes up");
        QDialog dialog(FForm.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.resize(200, 100);
        dialog.show();
        QCoreApplication::processEvents();
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if ((FMouse.Held() & button) && Chance(60)) {
                Log("release " + ButtonName(button) + " over it");
                FMouse.Release(dialog.windowHandle(), button, QPoint(Pick(200), Pick(100)));
            }
        }
        if (Chance(50)) {
            Log("a move on the blocked window");
            FMouse.Move(Window(), OnBoard());
        }
        dialog.hide();
        QCoreApplication::processEvents();
        Log("back to the window");
        Activate();
    }

    void DeviceFault() {
        static const MMRESULT codes[] = {MMSYSERR_ERROR, MMSYSERR_ALLOCATED, MMSYSERR_NOMEM,
                                         MIDIERR_NOTREADY, MIDIERR_NODEVICE};
        const MMRESULT code = Chance(50) ? 0 : codes[Pick(std::size(codes))];
        MMRESULT* what[] = {&FService.FailOpen, &FService.FailShortMsg, &FService.FailPrepare,
                            &FService.FailLongMsg};
        const char* names[] = {"opens", "short messages", "prepares", "long messages"};
        const int which = Pick(4);
        *what[which] = code;
        FFaulted = FFaulted || code != 0;
        Log(std::string("the device ") + (code != 0 ? "fails " : "accepts ") + names[which] +
            (code != 0 ? " with " + std::to_string(code) : ""));
    }

    void StorageFault() {
        FStorageFails = !FStorageFails;
        if (FStorageFails) {
            Log("the working directory disappears");
            if (!QDir(FWorkDir).removeRecursively()) {
                Fail("cannot remove the working directory");
            }
        } else {
            Log("the working directory is back");
            if (!(QDir().mkpath(FWorkDir) && QDir::setCurrent(FWorkDir))) {
                Fail("cannot make the working directory again");
            }
        }
    }

    /// A window manager activates a window that is clicked.
    void ActivateOnClick() {
        if (QApplication::activeWindow() != FForm.get() &&
            QApplication::activePopupWidget() == nullptr) {
            Log("the window manager activates the window");
            Activate();
        }
    }

    /// The window that keys reach; the main window when none has the focus.
    QWindow* FocusWindow() const {
        QWindow* focus = QGuiApplication::focusWindow();
        return focus != nullptr ? focus : Window();
    }

    void Activate() {
        FForm->activateWindow();
        if (!QTest::qWaitForWindowActive(FForm.get())) {
            Fail("the window did not become active");
        }
    }

    // ---- Checks ----

    void CheckAfterAction() {
        CheckBoxes();
        if (!FService.Malformed().empty()) {
            Fail("a malformed message was sent: " + Hex(FService.Malformed().front()));
        }
        if (FService.SentToClosedHandles() != 0) {
            Fail("a message went to a closed device");
        }
        if (FMouse.Held() != Qt::NoButton) {
            return;
        }
        // A device that refused a message may have missed the end of a note; only a reset
        // ends it there, and Finish checks that one comes.
        const std::vector<Note> sounding = FService.SoundingExcept(FService.RefusingHandles());
        if (!sounding.empty()) {
            Fail("no button is held, yet a note sounds:\n" +
                 NoteTrackingMidiOutService::Describe(sounding));
        }
        if (!FForm->STBar->SimpleText().isEmpty()) {
            Fail("no button is held, yet the status line reads \"" +
                 FForm->STBar->SimpleText().toStdString() + "\"");
        }
    }

    /// Only Save Image shows boxes: its confirmation with the file in place, or its failure
    /// while the directory is gone. Anything else is an exception that no one expected.
    void CheckBoxes() {
        for (; FBoxesSeen < FBoxes.size(); ++FBoxesSeen) {
            const Box& box = FBoxes[FBoxesSeen];
            const std::string text = box.text.toStdString();
            if (box.kind == MessageBox::Kind::Plain) {
                const QRegularExpressionMatch saved = SavedText.match(box.text);
                if (!saved.hasMatch()) {
                    Fail("unexpected message box: " + text);
                }
                if (FStorageFails) {
                    Fail("a save was confirmed with no directory to save in");
                }
                if (!QFileInfo::exists(saved.captured(1))) {
                    Fail("confirmed but not saved: " + text);
                }
            } else {
                if (!SaveFailedText.match(box.text).hasMatch()) {
                    Fail("unexpected error: " + text);
                }
                if (!FStorageFails) {
                    Fail("a save failed with a directory to save in: " + text);
                }
            }
        }
    }

    /// The user lets go of everything, moves the focus out of the boxes and, after trouble
    /// with the device, chooses it again. Then nothing may sound and the window plays.
    void Finish() {
        Log("end of the sequence");
        for (int i = 0; i < 3 && QApplication::activePopupWidget() != nullptr; ++i) {
            Log("key Escape for the open list");
            QTest::keyClick(FocusWindow(), Qt::Key_Escape);
        }
        if (QApplication::activePopupWidget() != nullptr) {
            Fail("a popup stays open");
        }
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if (FMouse.Held() & button) {
                const QPoint at = Anywhere();
                Log("release " + ButtonName(button) + " at " + At(at));
                FMouse.Release(Window(), button, at);
            }
        }
        Activate();
        Log("the window back at its first size");
        FForm->resize(994, 452);
        QCoreApplication::processEvents();
        ClickOn(FForm->EditVoice, "the voice name");
        CheckAfterAction();
        if (FStorageFails) {
            StorageFault();
        }

        FService.FailOpen = FService.FailShortMsg = FService.FailPrepare = FService.FailLongMsg = 0;
        if (FFaulted) {
            RecoverDevice();
        }
        const std::vector<Note> sounding = FService.Sounding();
        if (!sounding.empty()) {
            Fail("notes sound at the end of the sequence:\n" +
                 NoteTrackingMidiOutService::Describe(sounding));
        }
        CheckSettings();
        CheckPlays();
    }

    void RecoverDevice() {
        const HMIDIOUT before = FService.LastHandle();
        const std::size_t sent = FService.Sent.size();
        Log("choose the device again");
        ClickOn(FForm->CmbMidiDevice, "the device box");
        if (QApplication::activePopupWidget() == nullptr) {
            Fail("the device list did not open");
        }
        QTest::keyClick(FocusWindow(), Qt::Key_Return);
        const HMIDIOUT after = FService.LastHandle();
        if (!(after != before && FService.Devices.at(after).open)) {
            Fail("choosing the device again opened nothing");
        }
        const std::uint32_t expected =
            FForm->CmbMidiDevice->currentIndex() == 0
                ? MIDI_MAPPER
                : static_cast<std::uint32_t>(FForm->CmbMidiDevice->currentIndex() - 1);
        if (FService.Devices.at(after).id != expected) {
            Fail("the wrong device was opened");
        }
        // The settings for what the boxes hold now end what the device chosen again received.
        const auto c = static_cast<std::uint32_t>(FForm->SpnCH->value() - 1);
        const auto program = static_cast<std::uint32_t>(FForm->SpnVoice->value() - 1);
        const auto range = static_cast<std::uint32_t>(FForm->SpnRange->value() / 2);
        const std::vector<std::uint32_t> settings = {
            0x7BB0 + c, (program << 8) + 0xC0 + c,  0x65B0 + c,
            0x64B0 + c, (range << 16) + 0x06B0 + c, 0x4000E0 + c};
        const std::vector<std::uint32_t>& received = FService.Devices.at(after).shortMsgs;
        if (received.size() < settings.size() ||
            !std::equal(settings.begin(), settings.end(), received.end() - 6)) {
            std::string text;
            for (std::size_t i = sent; i < FService.Sent.size(); ++i) {
                text += "\n  " + Hex(FService.Sent[i].second) + " to " +
                        std::to_string(FService.Sent[i].first);
            }
            Fail("the settings did not reach the device chosen again; sent since:" + text);
        }
    }

    void CheckSettings() {
        for (SpinEdit* box : {FForm->SpnNote, FForm->SpnVoice, FForm->SpnRange, FForm->SpnCH}) {
            if (!box->valueWithinLimits()) {
                Fail(box->objectName().toStdString() + " holds \"" + box->text().toStdString() +
                     "\" after losing the focus");
            }
        }
        const int h = FForm->SpnRange->value() / 2;
        const int note = FForm->SpnNote->value();
        if (note < h + 15 || note > 118 - h) {
            Fail("base note " + std::to_string(note) + " outside its bounds for range " +
                 std::to_string(2 * h));
        }
        const int voice = FForm->SpnVoice->value();
        if (FForm->EditVoice->text() != FForm->ListBox1->item(voice - 1)->text()) {
            Fail("the voice name does not match voice " + std::to_string(voice));
        }
    }

    /// The program goes on: a press and a release play on the chosen channel.
    void CheckPlays() {
        const HMIDIOUT handle = FService.LastHandle();
        const bool open = handle != 0 && FService.Devices.at(handle).open;
        const std::size_t before = FService.Sent.size();
        const QPoint at = Board().center();
        Log("play at " + At(at));
        FMouse.Press(Window(), Qt::LeftButton, at);
        if (!FForm->STBar->SimpleText().startsWith(QStringLiteral("Note="))) {
            Fail("the status line does not follow the press");
        }
        FMouse.Release(Window(), Qt::LeftButton, at);
        if (!FForm->STBar->SimpleText().isEmpty()) {
            Fail("the release left the status line");
        }
        if (!open) {
            if (FService.Sent.size() != before) {
                Fail("messages went out with no device open");
            }
            return;
        }
        const auto c = static_cast<std::uint32_t>(FForm->SpnCH->value() - 1);
        const auto note = static_cast<std::uint32_t>(FForm->SpnNote->value());
        std::vector<std::uint32_t> played;
        for (std::size_t i = before; i < FService.Sent.size(); ++i) {
            if (FService.Sent[i].first != handle) {
                Fail("a message went to another device");
            }
            played.push_back(FService.Sent[i].second);
        }
        // Bend and expression depend on the board's size; their kind and channel do not.
        if (!(played.size() == 4 && (played[0] & 0xFF) == 0xE0 + c &&
              (played[1] & 0xFFFF) == (0x0BB0 + c) && played[2] == (0x7F0090 + c + (note << 8)) &&
              played[3] == (0x80 + c + (note << 8)))) {
            Fail("a press and a release did not play note " + std::to_string(note) +
                 " on channel " + std::to_string(c + 1));
        }
        if (!FService.Sounding().empty()) {
            Fail("the note played at the end still sounds");
        }
    }

    std::mt19937 FRandom;
    QString FWorkDir;
    bool FTrace;
    NoteTrackingMidiOutService FService;
    std::unique_ptr<TFormMain> FForm;
    UserMouse FMouse;
    std::vector<Box> FBoxes;
    std::size_t FBoxesSeen = 0;
    std::size_t FSentSeen = 0;
    MouseButtonPrinter FPrinter;
    std::deque<std::string> FRecent;
    int FAction = 0;
    bool FFaulted = false;
    bool FStorageFails = false;
};

// ---- A window on the note-tracking service, used through the window system ----

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            Boxes.push_back({kind, text});
        });
        Service.DeviceNames = {"Synth A", "Port B"};
        ConfigureService();
        Form = std::make_unique<TFormMain>(Service);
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
        const QPoint at = Centre(Form.get(), control);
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

    void StepVoice(Qt::ArrowType direction) { Click(Arrow(Form->SpnVoice, direction)); }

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
    RandomSequence::Tally tally;
    long long actions = 0;
    int run = 0;
    int failures = 0;
    for (; run < sequences && failures < 3; ++run) {
        const auto seed = static_cast<std::uint32_t>(replay != 0 ? replay : first + run);
        // Each sequence saves into a directory of its own making.
        ASSERT_TRUE(QDir().mkpath(workDir) && QDir::setCurrent(workDir));
        std::unique_ptr<RandomSequence> sequence;
        try {
            sequence = std::make_unique<RandomSequence>(seed, workDir, trace);
            sequence->Run(perSequence);
            actions += perSequence;
            tally.Add(*sequence);
        } catch (const Broken& broken) {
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
