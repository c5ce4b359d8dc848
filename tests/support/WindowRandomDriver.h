// The whole window used at random through the window system's events, with output devices
// that fail under it and a working directory that comes and goes. Checked after every action:
// nothing crashes, every error ends in a message box and the program goes on, and once the
// user holds no button no note is left sounding.
#pragma once

#include "options/OptionTable.h"
#include "support/NoteTrackingMidiOutService.h"
#include "support/UserMouse.h"
#include "ui/MessageBox.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

class QToolButton;
class QWidget;
class QWindow;

namespace aerolyre {

class SpinEdit;
class TFormMain;

/// A check of the window that did not hold.
class WindowCheckFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The centre of control in the coordinates of form, its window.
QPoint ControlCentre(QWidget* form, QWidget* control);
/// The arrow button of a spin edit that points the given way; throws WindowCheckFailed if the
/// box has none.
QToolButton* SpinArrow(SpinEdit* box, Qt::ArrowType type);

/// One random sequence on a window of its own, on a note-tracking service with up to three
/// ports. Message boxes are recorded instead of shown while it lives.
class WindowRandomDriver {
public:
    /// The seed decides every choice; saved images go to workDir, which is the current
    /// directory. With trace on every action is printed as it happens.
    WindowRandomDriver(std::uint32_t seed, const QString& workDir, bool trace);
    ~WindowRandomDriver();

    WindowRandomDriver(const WindowRandomDriver&) = delete;
    WindowRandomDriver& operator=(const WindowRandomDriver&) = delete;

    /// Runs count actions, ends the sequence as a user would and checks the window. Throws
    /// WindowCheckFailed when a check fails.
    void Run(int count);

    /// The last actions, oldest first, for the failure report.
    std::string Recent() const;

    int ActionIndex() const { return FAction; }

    /// What a sequence did, summed for the report.
    struct Tally {
        long long noteOns = 0;
        long long opens = 0;
        long long refused = 0;
        long long saved = 0;
        long long saveFailures = 0;

        void Add(const WindowRandomDriver& sequence);
    };

private:
    /// A message box that a handler showed.
    struct Box {
        MessageBox::Kind kind;
        QString text;
    };

    class MouseButtonPrinter;

    // Choices
    int Pick(int n);
    bool Chance(int percent);
    int Between(int low, int high);

    QWindow* Window() const;
    QRect Board() const;
    QPoint OnBoard();
    QPoint InWindow();
    QPoint Anywhere();
    SpinEdit* AnyBox();

    void Log(std::string line);
    void TraceSent();

    // Actions
    void OneAction();
    void Press();
    void Move();
    void Release();
    void Key();
    std::string RandomText();
    void TypeInto(SpinEdit* box);
    void StepWithArrow(SpinEdit* box);
    bool ClickOn(QWidget* control, const std::string& what);
    void ChooseDevice();
    bool Quiet() const;
    void SaveImage();
    void Resize();
    void OtherWindow();
    void ModalDialog();
    void DeviceFault();
    void StorageFault();
    void ActivateOnClick();
    QWindow* FocusWindow() const;
    void Activate();

    // Checks
    void CheckAfterAction();
    void CheckBoxes();
    void Finish();
    void RecoverDevice();
    void CheckSettings();
    void CheckPlays();

    std::mt19937 FRandom;
    QString FWorkDir;
    bool FTrace;
    NoteTrackingMidiOutService FService;
    OptionTable FTable;
    std::unique_ptr<TFormMain> FForm;
    UserMouse FMouse;
    std::vector<Box> FBoxes;
    std::size_t FBoxesSeen = 0;
    std::size_t FSentSeen = 0;
    std::unique_ptr<MouseButtonPrinter> FPrinter;
    std::deque<std::string> FRecent;
    int FAction = 0;
    bool FFaulted = false;
    bool FStorageFails = false;
};

} // namespace aerolyre
