/*
 * Plays a random sequence of user input, window changes and faults on the main window, and throws
 * WindowCheckFailed as soon as a rule is broken. Run alternates OneAction with CheckAfterAction,
 * then Finish lets go of everything, repairs the faults and checks that the window still plays.
 * Input goes through FMouse and QTest keys, while FService and FBoxes hold what came out and the
 * checks read them. The choices are drawn from FRandom, so adding, removing or reordering a draw
 * changes the sequence that a seed stands for.
 */
#include "support/WindowRandomDriver.h"

#include "FormMainU.h"
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace aerolyre {

namespace {

using Note = NoteTrackingMidiOutService::Note;

std::string Hex(std::uint32_t msg) {
    return RecordingMidiOutService::HexOf(msg);
}

// The captured group is the bare file name, which CheckBoxes uses to look for the file.
const QRegularExpression
    SavedText(QStringLiteral("^Bitmap File:  (Aerolyre_\\d{8}_\\d{6}\\.bmp)  was saved\\.$"));
const QRegularExpression
    SaveFailedText(QStringLiteral("^Cannot save the image as Aerolyre_\\d{8}_\\d{6}\\.bmp: .+"));

// Being noreturn lets callers use it in place of a return; the exception ends the sequence at the
// broken rule.
[[noreturn]] void Fail(const std::string& what) {
    throw WindowCheckFailed(what);
}

std::string At(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

std::string ButtonName(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return "left";
    case Qt::RightButton:
        return "right";
    case Qt::MiddleButton:
        return "middle";
    // Back is what remains of UserMouse::Buttons, the set the driver presses from.
    default:
        return "back";
    }
}

} // namespace

// Outside the window for a control that a narrow window put behind the row's More button.
QPoint ControlCentre(QWidget* form, QWidget* control) {
    // mapTo needs form to be an ancestor, so this is tested first. The point (-1, -1) lies outside
    // the form's rectangle, and ClickOn takes it as out of sight.
    if (!form->isAncestorOf(control)) {
        return {-1, -1};
    }
    return control->mapTo(form, control->rect().center());
}

QToolButton* SpinArrow(SpinEdit* box, Qt::ArrowType type) {
    for (QToolButton* button : box->findChildren<QToolButton*>()) {
        if (button->arrowType() == type) {
            return button;
        }
    }
    throw WindowCheckFailed("spin edit without its arrow buttons");
}

/// With tracing on: each press and release as Qt hands it on, first to the window, then to
/// the widget it chose (none when it chose no widget).
class WindowRandomDriver::MouseButtonPrinter : public QObject {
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
        // False passes the event on, so tracing does not change what the window receives.
        return false;
    }
};

// The presenter is installed before the form exists, so message boxes raised during its
// construction are recorded in FBoxes too. The port names are likewise filled in before the form
// is built on FService.
WindowRandomDriver::WindowRandomDriver(std::uint32_t seed, const QString& workDir, bool trace)
    : FRandom(seed), FWorkDir(workDir), FTrace(trace) {
    MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
        FBoxes.push_back({kind, text});
    });
    // What one sequence cut must not be pasted by the next.
    QGuiApplication::clipboard()->clear();
    // Gives 0 to 3 ports, so a window without any listed port is covered as well.
    const int devices = Pick(4);
    for (int i = 0; i < devices; ++i) {
        FService.DeviceNames.push_back("Port " + std::to_string(i));
    }
    FForm = std::make_unique<TFormMain>(FService, FTable);
    if (FTrace) {
        FPrinter = std::make_unique<MouseButtonPrinter>();
        qApp->installEventFilter(FPrinter.get());
    }
}

WindowRandomDriver::~WindowRandomDriver() {
    if (FPrinter != nullptr) {
        qApp->removeEventFilter(FPrinter.get());
    }
    // The form goes while the presenter can still record into FBoxes. After that the presenter is
    // cleared, because it captured this and would otherwise outlive the object it points to.
    FForm.reset();
    MessageBox::SetPresenter({});
}

void WindowRandomDriver::Run(int count) {
    FForm->show();
    if (!QTest::qWaitForWindowExposed(FForm.get())) {
        Fail("the window was not shown");
    }
    Activate();
    // The mouse clock is shared by the whole process, so without the pause the first press could
    // join the last press of an earlier sequence into a double click.
    FMouse.Rest();
    for (FAction = 0; FAction < count; ++FAction) {
        OneAction();
        // Traced before the checks, because a failing check throws and the messages that explain
        // it would not be printed.
        TraceSent();
        CheckAfterAction();
    }
    Finish();
}

std::string WindowRandomDriver::Recent() const {
    std::string text;
    for (const std::string& line : FRecent) {
        text += "  " + line + "\n";
    }
    return text;
}

// Adds one sequence's results to running totals, which show whether the random runs reached notes,
// opens, refusals and saves at all.
void WindowRandomDriver::Tally::Add(const WindowRandomDriver& sequence) {
    for (const auto& sent : sequence.FService.Sent) {
        // The status is the lowest byte of a packed message and its high half the kind, so
        // 0x7F3C95 counts as a note on whatever its channel.
        noteOns += (sent.second & 0xF0) == 0x90 ? 1 : 0;
    }
    for (const auto& [handle, device] : sequence.FService.Devices) {
        // Devices keeps closed handles, so its entries count the successful opens, not the devices
        // open now.
        opens += handle != 0 ? 1 : 0;
    }
    refused += sequence.FService.Refused();
    for (const Box& box : sequence.FBoxes) {
        (box.kind == MessageBox::Kind::Plain ? saved : saveFailures) += 1;
    }
}

// ---- Choices ----

int WindowRandomDriver::Pick(int n) {
    // Yields 0 to n - 1, and n must be at least 1. How the distribution uses the engine is up to
    // the standard library, so a seed repeats its sequence only with the same one.
    return std::uniform_int_distribution<int>(0, n - 1)(FRandom);
}

bool WindowRandomDriver::Chance(int percent) {
    // Pick(100) ends at 99, so 0 percent never happens and 100 percent always does.
    return Pick(100) < percent;
}

int WindowRandomDriver::Between(int low, int high) {
    // Both ends are included: Between(-20, 200) draws from 221 values.
    return low + Pick(high - low + 1);
}

QWindow* WindowRandomDriver::Window() const {
    // Qt creates the window handle with the native window, so this is for use after Run has shown
    // the form.
    return FForm->windowHandle();
}

QRect WindowRandomDriver::Board() const {
    // In window coordinates, as FMouse expects them, and worked out anew at each call because a
    // resize can move the board.
    return {FForm->ImgBoard->mapTo(FForm.get(), QPoint(0, 0)), FForm->ImgBoard->size()};
}

QPoint WindowRandomDriver::OnBoard() {
    const QRect board = Board();
    // The first and last columns and rows are edge cases of their own.
    const int x = Chance(5) ? (Chance(50) ? 0 : board.width() - 1) : Pick(board.width());
    const int y = Chance(5) ? (Chance(50) ? 0 : board.height() - 1) : Pick(board.height());
    return board.topLeft() + QPoint(x, y);
}

QPoint WindowRandomDriver::InWindow() {
    return {Pick(FForm->width()), Pick(FForm->height())};
}

QPoint WindowRandomDriver::Anywhere() {
    // Reaches 150 pixels past each side of the window, so drags and releases also happen outside
    // it.
    return {Between(-150, FForm->width() + 150), Between(-150, FForm->height() + 150)};
}

SpinEdit* WindowRandomDriver::AnyBox() {
    SpinEdit* boxes[] = {FForm->SpnNote, FForm->SpnVoice, FForm->SpnRange, FForm->SpnCH};
    return boxes[Pick(4)];
}

void WindowRandomDriver::Log(std::string line) {
    line = std::to_string(FAction) + ": " + line;
    if (FTrace) {
        std::printf("%s\n", line.c_str());
    }
    FRecent.push_back(std::move(line));
    // Keeps the last 40 lines, enough for Recent to tell what led up to a failure without growing
    // with the sequence.
    if (FRecent.size() > 40) {
        FRecent.pop_front();
    }
}

/// With tracing on, the messages the device accepted since the last call.
void WindowRandomDriver::TraceSent() {
    if (!FTrace) {
        return;
    }
    // FSentSeen remembers how far the trace has come, so a message is printed under the action
    // that caused it.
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
    // Flushed at once, so the trace is complete up to the last action even if the program dies in
    // the next one.
    std::fflush(stdout);
}

// ---- Actions ----

void WindowRandomDriver::OneAction() {
    // The limits are cumulative, in thousandths, and the gap between two of them is the share of
    // an action: presses take 250 of 1000, moves 540 - 250 = 290. The faults are rare, 16 for the
    // device and 4 for storage, so most of a sequence runs under normal conditions. A new branch
    // takes its share from its neighbours.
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

void WindowRandomDriver::Press() {
    // A button that is down cannot go down again, so the choice is among those not held. With all
    // four held this becomes a release, which then surely finds one to let go; the two cannot call
    // each other in circles.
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
    // Taken before the press, which itself adds to Held. Only a press with no other button down
    // picks the widget under the mouse; later ones go where the held button took it.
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

void WindowRandomDriver::Move() {
    // Without a button held the window sees the mouse only while it is over it.
    const QPoint at = FMouse.Held() != Qt::NoButton ? Anywhere() : InWindow();
    Log("move to " + At(at));
    FMouse.Move(Window(), at);
}

void WindowRandomDriver::Release() {
    std::vector<Qt::MouseButton> held;
    for (const Qt::MouseButton button : UserMouse::Buttons) {
        if (FMouse.Held() & button) {
            held.push_back(button);
        }
    }
    // Nothing to let go, so the turn is spent on a move.
    if (held.empty()) {
        return Move();
    }
    const Qt::MouseButton button = held[static_cast<std::size_t>(Pick(int(held.size())))];
    // May lie outside the window, as when a user drags out of it before letting go.
    const QPoint at = Anywhere();
    Log("release " + ButtonName(button) + " at " + At(at));
    FMouse.Release(Window(), button, at);
}

void WindowRandomDriver::Key() {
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
    // Possible after OtherWindow, which may close its window without activating the main one
    // again.
    if (target == nullptr) {
        Log("key: no window has the focus");
        return;
    }
    if (Chance(30)) {
        // Fifteen characters, ten of them digits; the rest are signs, a point, a letter and a
        // space, which a number box has to cope with.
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
std::string WindowRandomDriver::RandomText() {
    switch (Pick(6)) {
    case 0:
        return "";
    case 1:
        return std::to_string(Between(-20, 200));
    case 2:
        // Eleven digits, more than a 32-bit int can hold.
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

void WindowRandomDriver::TypeInto(SpinEdit* box) {
    const std::string text = RandomText();
    // The click may be left out, when the left button is held or the box is out of sight. The keys
    // are sent all the same and go to whatever has the focus, as they would for a user.
    ClickOn(box->lineEdit(), "focus " + box->objectName().toStdString());
    QWindow* target = QGuiApplication::focusWindow();
    if (target == nullptr) {
        return;
    }
    Log("select all and type '" + text + "'");
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.empty()) {
        // Typing would replace the selection, but an empty text types nothing, so the box has to
        // be cleared by a key.
        QTest::keyClick(target, Qt::Key_Delete);
    }
    for (const char c : text) {
        QTest::keyClick(target, c);
    }
    // Otherwise the focus stays, and later actions meet a box that is still being edited.
    if (Chance(40)) {
        Log("Tab");
        QTest::keyClick(target, Qt::Key_Tab);
    }
}

void WindowRandomDriver::StepWithArrow(SpinEdit* box) {
    const bool up = Chance(50);
    ClickOn(SpinArrow(box, up ? Qt::UpArrow : Qt::DownArrow),
            std::string(up ? "up" : "down") + " arrow of " + box->objectName().toStdString());
}

/// A left click on a control. While a button is held the click goes where the held
/// button took the mouse, as with a real mouse; with the left one held there is none.
bool WindowRandomDriver::ClickOn(QWidget* control, const std::string& what) {
    // The result says whether a click was sent, not whether the control reacted; SaveImage relies
    // on it to know if a message box is due.
    if (FMouse.Held() & Qt::LeftButton) {
        Log(what + ": no click, the left button is held");
        return false;
    }
    const QPoint at = ControlCentre(FForm.get(), control);
    if (!FForm->rect().contains(at)) {
        Log(what + ": out of sight in a window this small");
        return false;
    }
    ActivateOnClick();
    Log("click " + what + " at " + At(at));
    // The mouse clock moves 1 ms an event, so two clicks in a row on the same control without a
    // Wait between them make a double click.
    FMouse.Press(Window(), Qt::LeftButton, at);
    FMouse.Release(Window(), Qt::LeftButton, at);
    return true;
}

void WindowRandomDriver::ChooseDevice() {
    // If the list does not open, the arrow keys and the Return or Escape below land on whatever
    // has the focus. That is wanted as one more random input, so the result of the click is not
    // looked at.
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

// True when a click is sure to reach its control: no held button redirects it, no open popup takes
// it and the main window is active.
bool WindowRandomDriver::Quiet() const {
    return FMouse.Held() == Qt::NoButton && QApplication::activePopupWidget() == nullptr &&
           QApplication::activeWindow() == FForm.get();
}

void WindowRandomDriver::SaveImage() {
    // Asked before the click, because ClickOn may activate the window and the click itself may
    // change the answer.
    const bool quiet = Quiet();
    const std::size_t before = FBoxes.size();
    const bool clicked = ClickOn(FForm->BtnBitmap, "Save Image");
    // With nothing in the way the click saves or reports the failure: one box either way.
    if (quiet && clicked) {
        // Exactly one new box is due. Its kind must fit the state of the storage, while its text
        // is judged by CheckBoxes after the action.
        if (FBoxes.size() != before + 1) {
            Fail("Save Image showed no message box");
        }
        if (!(FBoxes.back().kind ==
              (FStorageFails ? MessageBox::Kind::Error : MessageBox::Kind::Plain))) {
            Fail("Save Image showed the wrong kind of box: " + FBoxes.back().text.toStdString());
        }
    }
}

void WindowRandomDriver::Resize() {
    // The small end is narrow enough to push controls out of sight, which ClickOn then reports
    // instead of clicking.
    const QSize size(Between(250, 1300), Between(150, 800));
    Log("resize to " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    FForm->resize(size);
    QCoreApplication::processEvents();
}

void WindowRandomDriver::OtherWindow() {
    Log("another window takes the focus");
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other)) {
        Fail("the other window did not become active");
    }
    for (const Qt::MouseButton button : UserMouse::Buttons) {
        // About half of the held buttons are let go over the other window, so the main window does
        // not get their release. The others stay down and are released in some later action or in
        // Finish.
        if ((FMouse.Held() & button) && Chance(50)) {
            Log("release " + ButtonName(button) + " over it");
            FMouse.Release(other.windowHandle(), button, QPoint(Pick(200), Pick(100)));
        }
    }
    // In the other half of the cases the other window is destroyed on return and the main one is
    // not activated here; the next click does that through ActivateOnClick.
    if (Chance(50)) {
        Log("back to the window");
        other.hide();
        Activate();
    }
}

void WindowRandomDriver::ModalDialog() {
    Log("a modal dialog comes up");
    QDialog dialog(FForm.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(200, 100);
    // Shown with show and not exec, so control comes back here and the buttons can be released
    // while the dialog blocks the main window.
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
        // Sent to the main window although the dialog blocks it, to see that a drag in progress
        // copes with such a move.
        FMouse.Move(Window(), OnBoard());
    }
    dialog.hide();
    QCoreApplication::processEvents();
    Log("back to the window");
    Activate();
}

void WindowRandomDriver::DeviceFault() {
    static const MMRESULT codes[] = {MMSYSERR_ERROR, MMSYSERR_ALLOCATED, MMSYSERR_NOMEM,
                                     MIDIERR_NOTREADY, MIDIERR_NODEVICE};
    // Half of the draws are 0, which lifts a fault, so a device that fails also recovers during
    // the sequence.
    const MMRESULT code = Chance(50) ? 0 : codes[Pick(std::size(codes))];
    // Has to stay in step with names below, as one index selects from both.
    MMRESULT* what[] = {&FService.FailOpen, &FService.FailShortMsg, &FService.FailPrepare,
                        &FService.FailLongMsg};
    const char* names[] = {"opens", "short messages", "prepares", "long messages"};
    const int which = Pick(4);
    *what[which] = code;
    // Stays set after the fault is lifted, because the device may have missed messages in the
    // meantime. Finish reads it to decide whether the device must be chosen again.
    FFaulted = FFaulted || code != 0;
    Log(std::string("the device ") + (code != 0 ? "fails " : "accepts ") + names[which] +
        (code != 0 ? " with " + std::to_string(code) : ""));
}

void WindowRandomDriver::StorageFault() {
    FStorageFails = !FStorageFails;
    if (FStorageFails) {
        Log("the working directory disappears");
        if (!QDir(FWorkDir).removeRecursively()) {
            Fail("cannot remove the working directory");
        }
    } else {
        Log("the working directory is back");
        // The new directory is not the one that was removed, so the process has to enter it again
        // before relative file names work.
        if (!(QDir().mkpath(FWorkDir) && QDir::setCurrent(FWorkDir))) {
            Fail("cannot make the working directory again");
        }
    }
}

/// A window manager activates a window that is clicked.
void WindowRandomDriver::ActivateOnClick() {
    // With a popup open the click is for the popup, so the main window is not activated first.
    if (QApplication::activeWindow() != FForm.get() &&
        QApplication::activePopupWidget() == nullptr) {
        Log("the window manager activates the window");
        Activate();
    }
}

/// The window that keys reach; the main window when none has the focus.
QWindow* WindowRandomDriver::FocusWindow() const {
    QWindow* focus = QGuiApplication::focusWindow();
    return focus != nullptr ? focus : Window();
}

void WindowRandomDriver::Activate() {
    FForm->activateWindow();
    // Activation is asynchronous, and keys sent before it is done would go elsewhere, so this
    // waits and fails if it does not happen.
    if (!QTest::qWaitForWindowActive(FForm.get())) {
        Fail("the window did not become active");
    }
}

// ---- Checks ----

void WindowRandomDriver::CheckAfterAction() {
    // Boxes, malformed messages and messages to closed handles are checked after every action. The
    // rules further down hold only with no button held, since a held one may rightly sound a note.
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
    // With no note held, the status line is empty, or says why the output cannot sound: only
    // while the device did not open.
    const QString status = FForm->STBar->SimpleText();
    // Closed devices remain in the map, so the open flag is what counts. With no device at all
    // none_of is true, and the notice is allowed.
    const bool noneOpen = std::none_of(FService.Devices.begin(), FService.Devices.end(),
                                       [](const auto& device) { return device.second.open; });
    const bool notice = status.startsWith(QStringLiteral("No sound: ")) && noneOpen;
    if (!status.isEmpty() && !notice) {
        Fail("no button is held, yet the status line reads \"" +
             FForm->STBar->SimpleText().toStdString() + "\"");
    }
}

/// Only Save Image shows boxes: its confirmation with the file in place, or its failure
/// while the directory is gone. Anything else is an exception that no one expected.
void WindowRandomDriver::CheckBoxes() {
    // Judges a box once, against the storage state of the action that raised it. That works
    // because the check follows each action, before StorageFault can flip the state again.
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
            // The name is relative, so the file is looked for in the current directory.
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
void WindowRandomDriver::Finish() {
    Log("end of the sequence");
    // Closing one popup may leave another one open, hence several tries, but a limited number so
    // that a popup that ignores Escape is reported and not waited for.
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
    // An earlier resize may have put controls out of sight, and the clicks that follow need them.
    FForm->resize(994, 452);
    QCoreApplication::processEvents();
    // Takes the focus out of the spin edits, so that CheckSettings sees settled values and not a
    // half-typed text.
    ClickOn(FForm->EditVoice, "the voice name");
    CheckAfterAction();
    // Comes after CheckAfterAction, because the boxes shown so far belong to the time without a
    // directory.
    if (FStorageFails) {
        StorageFault();
    }

    // Cleared before RecoverDevice, which could not open the device with a failure still set.
    FService.FailOpen = FService.FailShortMsg = FService.FailPrepare = FService.FailLongMsg = 0;
    if (FFaulted) {
        RecoverDevice();
    }
    // Unlike CheckAfterAction this makes no exception for devices that refused messages: choosing
    // the device again must have ended their notes.
    const std::vector<Note> sounding = FService.Sounding();
    if (!sounding.empty()) {
        Fail("notes sound at the end of the sequence:\n" +
             NoteTrackingMidiOutService::Describe(sounding));
    }
    CheckSettings();
    CheckPlays();
}

void WindowRandomDriver::RecoverDevice() {
    const HMIDIOUT before = FService.LastHandle();
    const std::size_t sent = FService.Sent.size();
    Log("choose the device again");
    ClickOn(FForm->CmbMidiDevice, "the device box");
    if (QApplication::activePopupWidget() == nullptr) {
        Fail("the device list did not open");
    }
    // With no arrow key before it, Return takes the entry the list opened on, so the same device
    // is chosen again.
    QTest::keyClick(FocusWindow(), Qt::Key_Return);
    const HMIDIOUT after = FService.LastHandle();
    // A new handle proves a new open. The comparison also comes first because at() would throw for
    // handle 0, which LastHandle gives when nothing was ever opened.
    if (!(after != before && FService.Devices.at(after).open)) {
        Fail("choosing the device again opened nothing");
    }
    // The first entry is the mapper and the ports follow it, so index 2 means device 1.
    const std::uint32_t expected =
        FForm->CmbMidiDevice->currentIndex() == 0
            ? MIDI_MAPPER
            : static_cast<std::uint32_t>(FForm->CmbMidiDevice->currentIndex() - 1);
    if (FService.Devices.at(after).id != expected) {
        Fail("the wrong device was opened");
    }
    // The settings for what the boxes hold now end what the device chosen again received.
    const auto c = static_cast<std::uint32_t>(FForm->SpnCH->value() - 1);
    // Boxes count voices from 1 and messages count programs from 0: voice 5 on channel 1 gives
    // 0x04C0, sent as C0 04.
    const auto program = static_cast<std::uint32_t>(FForm->SpnVoice->value() - 1);
    const auto range = static_cast<std::uint32_t>(FForm->SpnRange->value() / 2);
    // Packed with the status in the lowest byte, in the order they must arrive: notes off,
    // program, the two parameter selects, the bend range and the centred bend. The selects must
    // come before the range, which applies to the parameter selected last. A range of 12 on
    // channel 1 gives 0x0606B0, that is B0 06 06.
    const std::vector<std::uint32_t> settings = {
        0x7BB0 + c, (program << 8) + 0xC0 + c,  0x65B0 + c,
        0x64B0 + c, (range << 16) + 0x06B0 + c, 0x4000E0 + c};
    const std::vector<std::uint32_t>& received = FService.Devices.at(after).shortMsgs;
    // The length is tested first, since end() - 6 needs six messages. Just the last six are
    // compared, so other messages may come before them.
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

void WindowRandomDriver::CheckSettings() {
    for (SpinEdit* box : {FForm->SpnNote, FForm->SpnVoice, FForm->SpnRange, FForm->SpnCH}) {
        if (!box->valueWithinLimits()) {
            Fail(box->objectName().toStdString() + " holds \"" + box->text().toStdString() +
                 "\" after losing the focus");
        }
    }
    const int h = FForm->SpnRange->value() / 2;
    const int note = FForm->SpnNote->value();
    // Half the range must fit on both sides of the base note: a range of 24 gives h = 12 and
    // allows notes 27 to 106.
    if (note < h + 15 || note > 118 - h) {
        Fail("base note " + std::to_string(note) + " outside its bounds for range " +
             std::to_string(2 * h));
    }
    const int voice = FForm->SpnVoice->value();
    // Voices count from 1 and list rows from 0, so voice 1 is row 0.
    if (FForm->EditVoice->text() != FForm->ListBox1->item(voice - 1)->text()) {
        Fail("the voice name does not match voice " + std::to_string(voice));
    }
}

/// The program goes on: a press and a release play on the chosen channel.
void WindowRandomDriver::CheckPlays() {
    const HMIDIOUT handle = FService.LastHandle();
    // Handle 0 means that no open ever succeeded, and at() would throw for it.
    const bool open = handle != 0 && FService.Devices.at(handle).open;
    const std::size_t before = FService.Sent.size();
    const QPoint at = Board().center();
    Log("play at " + At(at));
    FMouse.Press(Window(), Qt::LeftButton, at);
    // Checked before the question of an open device, so the status line has to follow the mouse
    // even when nothing can sound.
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
    // Four messages are due: bend, expression, note on at full velocity and note off. For note 60
    // on channel 1 the last two are 0x7F3C90 and 0x3C80.
    std::vector<std::uint32_t> played;
    for (std::size_t i = before; i < FService.Sent.size(); ++i) {
        // Messages from earlier in the sequence are skipped by starting at before, so one with a
        // different handle was caused by this press or release.
        if (FService.Sent[i].first != handle) {
            Fail("a message went to another device");
        }
        played.push_back(FService.Sent[i].second);
    }
    // Bend and expression depend on the board's size; their kind and channel do not.
    if (!(played.size() == 4 && (played[0] & 0xFF) == 0xE0 + c &&
          (played[1] & 0xFFFF) == (0x0BB0 + c) && played[2] == (0x7F0090 + c + (note << 8)) &&
          played[3] == (0x80 + c + (note << 8)))) {
        Fail("a press and a release did not play note " + std::to_string(note) + " on channel " +
             std::to_string(c + 1));
    }
    if (!FService.Sounding().empty()) {
        Fail("the note played at the end still sounds");
    }
}

} // namespace aerolyre
