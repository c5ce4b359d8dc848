// The main window: the settings row, the playing board and the status line. It turns the
// user's gestures into TMidiOut calls and draws the board; the MIDI work is TMidiOut's.
#pragma once

#include "MidiInputLink.h"
#include "TakeDialogs.h"
#include "devices/MidiInputControl.h"
#include "devices/SoundFontSetting.h"
#include "midi/MidiOut.h"
#include "options/OptionTable.h"
#include "options/SettingsControl.h"
#include "play/Instrument.h"
#include "take/TakeControl.h"
#include "ui/ComputerKeys.h"
#include "ui/HandlerBoundary.h"
#include "ui/ImageBoard.h"
#include "ui/SoundNotice.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace aerolyre {

class AccessibleWindow;
class BoardFocus;
class OptionsButton;
class OverflowRow;
class SettingsRow;
class SpinEdit;
class StatusBar;
class Ticker;

class TFormMain : public QWidget, public MidiInputReceiver {
    Q_OBJECT
public:
    /// Builds the window from its layout, stores it in FormMain and runs FormCreate. All MIDI
    /// output goes to service; the Options menu is made from table; options start its
    /// choices and the settings row, whose first settings go out with them (a port that no
    /// device's name contains leaves the default port, and the status line says so). Record
    /// and Save MIDI File go to take, a SoundFont chosen to synth, the settings after each
    /// change and the presets saved and deleted to settings, the MIDI source chosen to midiIn,
    /// whose messages the window receives while it lives; any may be nullptr (no take, no
    /// synth to tell, nothing kept, no MIDI input). Each must outlive the window.
    TFormMain(MidiOutService& service, const OptionTable& table, StartOptions options = {},
              TakeControl* take = nullptr, SoundFontSetting* synth = nullptr,
              SettingsControl* settings = nullptr, MidiInputControl* midiIn = nullptr,
              QWidget* parent = nullptr);
    /// Runs FormDestroy.
    ~TFormMain() override;
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // Components, from the layout; the window owns them.
    SpinEdit* SpnNote = nullptr;
    SpinEdit* SpnVoice = nullptr;
    SpinEdit* SpnRange = nullptr;
    SpinEdit* SpnCH = nullptr;
    QComboBox* CmbMidiDevice = nullptr;
    QCheckBox* CBDraw = nullptr;
    QPushButton* BtnClear = nullptr;
    StatusBar* STBar = nullptr;
    ImageBoard* ImgBoard = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* EditVoice = nullptr;
    QPushButton* BtnBitmap = nullptr;
    /// After Save Image: the Options menu.
    OptionsButton* BtnOptions = nullptr;

    // Methods; each reads the settings afresh from the controls.
    /// Fills CmbMidiDevice: "Default Midi Port", then one item per device id.
    void EnumMidiOut();
    /// Reopens the port on the chosen device, then sends the settings.
    void PortSetup();
    /// Reads channel, base note and range and sends the settings sequence. Does nothing while
    /// a settings box holds a value outside its limits.
    void ChangeOption();
    /// Fills the voice-name table.
    void ListBoxSetup();
    /// The instrument core that plays what the board's gestures ask for beyond the window's
    /// own steps; created with MidiOut.
    Instrument& Core();

    // Event handlers.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormResize(QObject* Sender);
    void CmbMidiDeviceClick(QObject* Sender);
    void SpnCHChange(QObject* Sender);
    void SpnNoteChange(QObject* Sender);
    void SpnRangeChange(QObject* Sender);
    void BtnClearClick(QObject* Sender);
    /// Save Image: the board as Aerolyre_yyyymmdd_hhmmss.bmp in the screen's device pixels
    /// (twice the board's width and height on a desktop scaled 2x), then a confirmation.
    void BtnBitmapClick(QObject* Sender);
    /// An option changed in the Options menu: the instrument takes it, and the window does what
    /// its row asks (the board repainted, the settings sent, the take or the synth told); a
    /// preset sets the settings row and the device too, and the settings go out once.
    void BtnOptionsChange(QObject* Sender, const OptionRow& row);
    /// The user closes the window: with a menu take never saved, Save (as Save MIDI File
    /// does), Discard or Cancel, which keeps the window open (CanClose false).
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    /// Save MIDI File: the take so far as Aerolyre_yyyymmdd_hhmmss.mid, then a confirmation.
    void BtnOptionsSaveMidiFile(QObject* Sender);
    void ImgBoardMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                           int X, int Y);
    void ImgBoardMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImgBoardMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    /// Touch point Id pressed, moved or released at X, Y on the board; only MPE plays touches.
    void ImgBoardTouch(QObject* Sender, TouchPhase Phase, int Id, int X, int Y);
    /// A computer key goes down or up on the board (see ImageBoard::OnKey): with the computer
    /// keys on, a key's note starts or ends, or the octave or the pedal moves. True when the
    /// key was the keyboard's.
    bool ImgBoardKey(QObject* Sender, bool Down, int ScanCode, int Key, bool AutoRepeat);
    /// The board lost the keyboard focus: the computer keys' notes end.
    void ImgBoardFocusOut(QObject* Sender);

    /// A complete channel message from the MIDI input: the core plays it.
    void MidiInMessage(QObject* Sender, std::span<const std::uint8_t> message);

    /// From the MIDI input, on the GUI thread: runs MidiInMessage.
    void MidiIn(std::span<const std::uint8_t> message) override {
        RunHandler([this, message] { MidiInMessage(this, message); });
    }

protected:
    /// Keeps the board and the status line anchored, then runs FormResize.
    void resizeEvent(QResizeEvent* event) override;
    /// The user's close (from the window system) runs FormCloseQuery; a close by the program
    /// itself (a signal, the end of the application) asks nothing.
    void closeEvent(QCloseEvent* event) override;

private:
    void BindHandlers();
    void UnbindHandlers();
    TMidiOut& Midi();
    QString VoiceName(int index) const;
    /// Tells the settings as they are now, when every box holds a value within its limits;
    /// chosen as SettingsControl::SettingsChanged takes it.
    void TellSettings(const std::string& chosen = {});
    /// The move steps of a gesture at X, Y: the bend and the loudness that the core sends, the
    /// trail dot, and the status line while the gesture's note is the newest.
    void MoveSteps(NoteSource gesture, int X, int Y);
    /// A press of gesture at X, Y: right of the left edge, its note starts with the move steps.
    void PressSteps(NoteSource gesture, int X, int Y);
    /// What a note played: a trail dot when dot (and Draw is ticked), the status line when
    /// statusLine; nothing for none. Then the rounding's ticks follow what the notes want.
    void ShowPlayed(const std::optional<Played>& played, bool dot, bool statusLine);
    /// What a key's note played, on the status line; the line clears when no note sounds.
    void ShowKeyPlayed(const std::optional<Played>& played);
    /// The board's size in its pixels.
    aerolyre::BoardSize BoardSize() const;

    /// The status line clears as after a release once no note is held; the rounding timer
    /// stops when no note needs it.
    void ClearStatusWhenSilent();
    /// The rounding timer runs while a note rounds with the pointer standing still, and only
    /// then.
    void FollowRounding();
    /// Sends what the rounding of the notes held needs now; the status line follows the newest
    /// note.
    void RoundingTick();
    /// A few times a second: a peer that connected gets the state; a new failure of the take's
    /// writes shows in a window that does not block playing; while no note is held, the status
    /// line says why the output cannot sound and why the take cannot be written, and clears
    /// that once it can.
    void CheckOutput();
    /// The status line for the pitch sent (which the core computes from the note in effect,
    /// not from a value still being typed in the Note box) and the loudness.
    void WriteStatusLine(double pitch, int expression);

    MidiOutService& FService;
    TakeControl* FTake;
    TakeDialogs FTakeDialogs;
    SoundFontSetting* FSynth;
    SettingsControl* FSettings;
    MidiInputLink FMidiIn;
    /// The options in effect; the settings row's values as last told.
    StartOptions FOptions;
    std::unique_ptr<SettingsRow> FRow;
    std::unique_ptr<TMidiOut> MidiOut;
    int ch = 0;
    int note = 0;
    int range = 0;
    bool FMouse = false;
    std::unique_ptr<Instrument> FCore;
    /// Asks the output a few times a second whether it can sound: a synth finds out after
    /// the window shows, and a port can go away at any time.
    QTimer* FSoundCheck = nullptr;
    /// Drives the rounding of held notes while the pointer stands still.
    Ticker* FRoundingTimer = nullptr;
    /// The notice the status line shows, and what the terminal has heard of it.
    SoundNotice FNotice;
    /// The computer's keyboard as a musical one, and the board's focus for it.
    ComputerKeys FComputerKeys;
    BoardFocus* FBoardFocus = nullptr;
    /// The settings row at any width, and what screen readers and the keyboard get.
    OverflowRow* FOverflow = nullptr;
    AccessibleWindow* FAccess = nullptr;
    /// The client size the anchored controls were last laid out for.
    QSize FLaidOutSize;
};

/// The one main window.
extern TFormMain* FormMain;

} // namespace aerolyre
