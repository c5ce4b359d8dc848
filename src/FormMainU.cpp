#include "FormMainU.h"

#include "SoundFontChange.h"
#include "app/ProcessMessages.h"
#include "app/Random.h"
#include "base/SavedFileName.h"
#include "midi/DeviceNames.h"
#include "midi/VoiceNames.h"
#include "ui/AccessibleWindow.h"
#include "ui/BitmapFile.h"
#include "ui/BoardDrawing.h"
#include "ui/BoardFocus.h"
#include "ui/FocusedWheel.h"
#include "ui/FormLayout.h"
#include "ui/HandlerBoundary.h"
#include "ui/MessageBox.h"
#include "ui/OptionsButton.h"
#include "ui/OverflowRow.h"
#include "ui/SettingsRow.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"
#include "ui/StatusLineText.h"
#include "ui/Ticker.h"
#include "ui/TrailDot.h"
#include "ui/WindowPlacement.h"

// uic names setupUi's parameter after the form, which shadows the global FormMain.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_FormMainU.h"
#pragma GCC diagnostic pop

#include <QCloseEvent>
#include <QResizeEvent>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace aerolyre {

TFormMain* FormMain = nullptr;

namespace {

// How often the window asks whether the output can sound.
constexpr int SoundCheckInterval = 250;
// How often a note that rounds while the pointer stands still sends its bend.
constexpr int RoundingInterval = 5;

} // namespace

TFormMain::TFormMain(MidiOutService& service, const OptionTable& table, StartOptions options,
                     TakeControl* take, SoundFontSetting* synth, SettingsControl* settings,
                     MidiInputControl* midiIn, QWidget* parent)
    : QWidget(parent), FService(service), FTake(take), FTakeDialogs(take), FSynth(synth),
      FSettings(settings), FMidiIn(midiIn), FOptions(std::move(options)) {
    FormMain = this;
    Ui::FormMain layout;
    layout.setupUi(this);
    setObjectName(QStringLiteral("FormMain"));
    // The controls as the layout made them, under the names the handlers use.
    std::tie(SpnNote, SpnVoice, SpnRange, SpnCH, CmbMidiDevice, CBDraw, BtnClear, STBar, ImgBoard,
             Label1, Label2, Label3, Label4, Label5, ListBox1, EditVoice, BtnBitmap) =
        std::tie(layout.SpnNote, layout.SpnVoice, layout.SpnRange, layout.SpnCH,
                 layout.CmbMidiDevice, layout.CBDraw, layout.BtnClear, layout.STBar,
                 layout.ImgBoard, layout.Label1, layout.Label2, layout.Label3, layout.Label4,
                 layout.Label5, layout.ListBox1, layout.EditVoice, layout.BtnBitmap);
    BtnOptions = new OptionsButton(table, this);
    BtnOptions->setObjectName(QStringLiteral("BtnOptions"));
    FormLayout::PlaceOptionsButton(*BtnOptions, *BtnBitmap);
    // A take given a file records from the start.
    FOptions.recording = FOptions.recording || !FOptions.record.empty();
    BtnOptions->SetOptions(FOptions);
    BtnOptions->SetSettings(settings);
    FLaidOutSize = size();
    // The boxes hold the start's values before the first settings go out.
    FRow = std::make_unique<SettingsRow>(*SpnNote, *SpnVoice, *SpnRange, *SpnCH, *CBDraw,
                                         *CmbMidiDevice, *STBar);
    FRow->Show(FOptions);
    FormLayout::ApplyFonts(*this, {Label1, Label2, Label3, Label4, Label5, CBDraw, BtnClear},
                           *BtnBitmap, *CmbMidiDevice);
    FOverflow = new OverflowRow(*this, *ImgBoard);
    FAccess = new AccessibleWindow(*this, *ImgBoard);
    CentreOnScreen(*this);
    BindHandlers();
    // Before FormCreate: the settings it sends ask whether a note rounds.
    FRoundingTimer = new Ticker(RoundingInterval, this);
    connect(FRoundingTimer, &QTimer::timeout, this,
            [this] { RunHandler([this] { RoundingTick(); }); });
    RunHandler([this] { FormCreate(this); });
    FBoardFocus = new BoardFocus(*this, *ImgBoard, FOptions.keys);
    FSoundCheck = new QTimer(this);
    connect(FSoundCheck, &QTimer::timeout, this, [this] { RunHandler([this] { CheckOutput(); }); });
    FSoundCheck->start(SoundCheckInterval);
}

TFormMain::~TFormMain() {
    // Children are destroyed after this body and send events on the way (focus, hide):
    // none of them may reach a handler of a half-destroyed window.
    UnbindHandlers();
    RunHandler([this] { FormDestroy(this); });
    if (FormMain == this) {
        FormMain = nullptr;
    }
}

void TFormMain::BindHandlers() {
    SpnNote->OnChange = std::bind_front(&TFormMain::SpnNoteChange, this, SpnNote);
    SpnVoice->OnChange = std::bind_front(&TFormMain::SpnCHChange, this, SpnVoice);
    SpnRange->OnChange = std::bind_front(&TFormMain::SpnRangeChange, this, SpnRange);
    SpnCH->OnChange = std::bind_front(&TFormMain::SpnCHChange, this, SpnCH);
    RequireFocusForWheel(CmbMidiDevice);
    connect(CmbMidiDevice, &QComboBox::activated, this,
            [this] { RunHandler([this] { CmbMidiDeviceClick(CmbMidiDevice); }); });
    connect(BtnClear, &QPushButton::clicked, this,
            [this] { RunHandler([this] { BtnClearClick(BtnClear); }); });
    connect(BtnBitmap, &QPushButton::clicked, this,
            [this] { RunHandler([this] { BtnBitmapClick(BtnBitmap); }); });
    connect(CBDraw, &QCheckBox::toggled, this, [this] { RunHandler([this] { TellSettings(); }); });
    BtnOptions->OnChange = [this](const OptionRow& row) { BtnOptionsChange(BtnOptions, row); };
    // The one action of the menu follows Record.
    BtnOptions->OnAction = [this](const OptionRow&) { BtnOptionsSaveMidiFile(BtnOptions); };
    ImgBoard->OnMouseDown = std::bind_front(&TFormMain::ImgBoardMouseDown, this, ImgBoard);
    ImgBoard->OnMouseMove = std::bind_front(&TFormMain::ImgBoardMouseMove, this, ImgBoard);
    ImgBoard->OnMouseUp = std::bind_front(&TFormMain::ImgBoardMouseUp, this, ImgBoard);
    ImgBoard->OnTouch = std::bind_front(&TFormMain::ImgBoardTouch, this, ImgBoard);
    // On a screen of another scale the board is drawn afresh, sharp, as after a resize.
    ImgBoard->OnPixelRatioChange = [this] { FormResize(this); };
    ImgBoard->OnKey = std::bind_front(&TFormMain::ImgBoardKey, this, ImgBoard);
    ImgBoard->OnFocusOut = std::bind_front(&TFormMain::ImgBoardFocusOut, this, ImgBoard);
    ImgBoard->OnLeave = [this] { Core().PointerOver(std::nullopt, BoardSize()); };
    FMidiIn.Attach(*this);
}

void TFormMain::UnbindHandlers() {
    FSoundCheck->stop();
    FRoundingTimer->stop();
    for (SpinEdit* box : {SpnNote, SpnVoice, SpnRange, SpnCH}) {
        box->OnChange = nullptr;
    }
    BtnOptions->OnChange = nullptr;
    BtnOptions->OnAction = nullptr;
    ImgBoard->ClearHandlers();
    FMidiIn.Detach();
    for (QObject* sender :
         std::initializer_list<QObject*>{CmbMidiDevice, BtnClear, BtnBitmap, CBDraw}) {
        disconnect(sender, nullptr, this, nullptr);
    }
}

TMidiOut& TFormMain::Midi() {
    return MidiOut ? *MidiOut : throw std::logic_error("The MIDI output was not created");
}

Instrument& TFormMain::Core() {
    return FCore ? *FCore : throw std::logic_error("The instrument was not created");
}

// ---- Start-up, shut-down and the settings ----

void TFormMain::FormCreate(QObject*) {
    ListBoxSetup();
    MidiOut = std::make_unique<TMidiOut>(FService, ProcessMessages);
    FCore = std::make_unique<Instrument>(*MidiOut, FOptions);
    EnumMidiOut();
    // The input first: a remembered source that is missing turns the input off before the
    // settings first hear of the window, so that the file keeps the source. The output opens
    // either way; then the input's failure is shown.
    std::exception_ptr inputFailure;
    try {
        FMidiIn.Connect(FOptions, *BtnOptions);
    } catch (...) {
        inputFailure = std::current_exception();
    }
    PortSetup();
    if (inputFailure) {
        std::rethrow_exception(inputFailure);
    }
}

void TFormMain::FormDestroy(QObject*) {
    if (MidiOut) {
        MidiOut->Close();
    }
    FCore.reset();
    MidiOut.reset();
}

void TFormMain::ListBoxSetup() {
    for (const char* name : VoiceNames) {
        ListBox1->addItem(QString::fromUtf8(name));
    }
}

void TFormMain::EnumMidiOut() {
    CmbMidiDevice->clear();
    for (const std::string& item : DeviceListItems(FService)) {
        CmbMidiDevice->addItem(QString::fromStdString(item));
    }
    FRow->ShowPort(FOptions.port);
}

void TFormMain::PortSetup() {
    Midi().Close();
    Midi().Open(CmbMidiDevice->currentIndex() - 1);
    Core().DeviceOpened();
    ChangeOption();
}

void TFormMain::CmbMidiDeviceClick(QObject*) {
    PortSetup();
    TellSettings(PortOption);
}

void TFormMain::TellSettings(const std::string& chosen) {
    // A value being typed waits for its box to hold one within its limits.
    if (!FRow->WithinLimits() || !SpnNote->valueWithinLimits()) {
        return;
    }
    FRow->Read(FOptions);
    BtnOptions->Follow(FOptions);
    if (FSettings != nullptr) {
        FSettings->SettingsChanged(FOptions, chosen);
    }
}

QString TFormMain::VoiceName(int index) const {
    const QListWidgetItem* item = ListBox1->item(index);
    if (item == nullptr) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return item->text();
}

void TFormMain::ChangeOption() {
    // A value typed outside a box's limits would turn into other messages (a channel of 17
    // makes B0+16 = C0) or fail the name lookup: such values wait for the box to be corrected.
    if (!FRow->WithinLimits() || !SpnNote->valueWithinLimits()) {
        return;
    }
    ch = SpnCH->value() - 1;
    note = SpnNote->value();
    range = SpnRange->value() / 2;
    const bool wasMpe = Core().Mpe();
    Core().ApplySettings({ch, note, range, SpnVoice->value() - 1});
    if (Core().Mpe() != wasMpe) {
        SpnCH->setEnabled(!Core().Mpe());
        // Touches play only in MPE mode; otherwise Qt makes mouse events of them.
        ImgBoard->setAttribute(Qt::WA_AcceptTouchEvents, Core().Mpe());
    }
    EditVoice->setText(VoiceName(SpnVoice->value() - 1));
    FMouse = false;
    FollowRounding();
    TellSettings();
}

void TFormMain::SpnCHChange(QObject*) {
    if (FRow->WithinLimits()) {
        ChangeOption();
    }
}

void TFormMain::SpnNoteChange(QObject*) {
    // A note typed digit by digit passes through numbers below the box's limits (6 on the
    // way to 60): the note correction waits for a number the box accepts.
    if (!FRow->WithinLimits() || !SpnNote->valueWithinLimits()) {
        return;
    }
    FRow->KeepNoteInBounds();
    ChangeOption();
    // Labels, a scale's lines and a tuning's name pitches, which move with the base note.
    if (BoardMarked(FOptions)) {
        FormResize(this);
    }
}

void TFormMain::SpnRangeChange(QObject*) {
    if (!FRow->WithinLimits()) {
        return;
    }
    FRow->KeepNoteInBounds();
    ChangeOption();
    FormResize(this);
}

// ---- The playing surface ----

void TFormMain::ImgBoardMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                  int Y) {
    FMouse = true;
    PressSteps(NoteSource::Pointer(static_cast<int>(Button)), X, Y);
}

void TFormMain::PressSteps(NoteSource gesture, int X, int Y) {
    // A peer that has just connected hears the set-up before the note.
    Core().GreetNewPeers();
    if (X > 0) {
        Core().Start(gesture);
        MoveSteps(gesture, X, Y);
        Core().NoteOn(gesture);
    }
}

void TFormMain::ImgBoardMouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y) {
    Core().PointerOver(BoardPoint{X, Y, ImgBoard->PenPressure()}, BoardSize());
    if (FMouse) {
        // In MPE every button held moves its own note.
        for (const NoteSource& pointer : Core().MovingPointers()) {
            MoveSteps(pointer, X, Y);
        }
    }
    // With or without a button, the pointer shapes the newest note when a key chose it.
    ShowPlayed(Core().ShapeNewestKey(), true, true);
}

void TFormMain::MoveSteps(NoteSource gesture, int X, int Y) {
    ShowPlayed(Core().Move(gesture, {X, Y, ImgBoard->PenPressure()}, BoardSize()), true,
               Core().Newest(gesture));
}

void TFormMain::ShowPlayed(const std::optional<Played>& played, bool dot, bool statusLine) {
    // Each note draws its own trail; the status line follows the newest.
    if (played && dot && CBDraw->isChecked()) {
        DrawTrailDot(ImgBoard->GetCanvas(), played->x, played->y, ImgBoard->height(), &RandomBelow);
    }
    if (played && statusLine) {
        WriteStatusLine(played->pitch, played->loudness);
    }
    FollowRounding();
}

void TFormMain::ShowKeyPlayed(const std::optional<Played>& played) {
    ShowPlayed(played, false, true);
    ClearStatusWhenSilent();
}

BoardSize TFormMain::BoardSize() const {
    return {ImgBoard->width(), ImgBoard->height()};
}

bool TFormMain::ImgBoardKey(QObject*, bool Down, int ScanCode, int Key, bool AutoRepeat) {
    if (!FOptions.keys) {
        return false;
    }
    Core().GreetNewPeers(); // before a note, as for a press
    const ComputerKeys::Played key =
        FComputerKeys.Play(Core(), Down, ScanCode, Key, AutoRepeat, note);
    ShowKeyPlayed(key.played);
    return key.taken;
}

void TFormMain::ImgBoardFocusOut(QObject*) {
    // Keys let go elsewhere never reach the board: their notes end now.
    FComputerKeys.EndAll(Core());
    ShowKeyPlayed(std::nullopt);
}

void TFormMain::ImgBoardMouseUp(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    Core().Release(NoteSource::Pointer(static_cast<int>(Button)));
    // In MPE another button may still hold its note.
    FMouse = Core().PointerNotesHeld();
    ClearStatusWhenSilent();
}

void TFormMain::ImgBoardTouch(QObject*, TouchPhase Phase, int Id, int X, int Y) {
    const NoteSource touch = NoteSource::Touch(Id);
    if (!Core().Mpe()) {
        return; // Qt makes mouse events of the touches
    }
    if (Phase == TouchPhase::Down) {
        PressSteps(touch, X, Y); // as with the mouse
    } else if (Phase == TouchPhase::Move) {
        MoveSteps(touch, X, Y);
    } else {
        Core().Release(touch);
        ClearStatusWhenSilent();
    }
}

void TFormMain::MidiInMessage(QObject*, std::span<const std::uint8_t> message) {
    Core().GreetNewPeers(); // before a note, as for a press
    ShowKeyPlayed(Core().MidiIn(message));
}

void TFormMain::RoundingTick() {
    ShowPlayed(Core().Tick(), false, true);
}

void TFormMain::FollowRounding() {
    FRoundingTimer->Follow(Core().TickWanted());
}

void TFormMain::ClearStatusWhenSilent() {
    FollowRounding();
    if (!Core().NotesHeld()) {
        STBar->SetSimpleText(QString());
        FAccess->Silent();
        FNotice.Cleared();
    }
}

void TFormMain::CheckOutput() {
    Core().GreetNewPeers();
    const TakeControl::WriteFailure failure =
        FTake != nullptr ? FTake->Failure() : TakeControl::WriteFailure{};
    FNotice.ShowTakeFailure(failure.count, failure.text, this);
    if (FMouse || Core().NotesHeld()) {
        return; // the status line shows the note
    }
    std::string reason;
    const MMRESULT state = Midi().OutputState(reason);
    FNotice.Show(*STBar, state, reason, failure.text);
}

void TFormMain::WriteStatusLine(double pitch, int expression) {
    StatusLineBuffer buffer;
    STBar->SetSimpleText(StatusLineText(buffer, pitch, expression));
    FAccess->NoteSounding(pitch, expression);
}

// ---- The board canvas ----

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormLayout::FollowResize(*this, *ImgBoard, *STBar, FLaidOutSize);
    RunHandler([this] { FormResize(this); });
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (MayClose(event->spontaneous(),
                 [this](bool& CanClose) { FormCloseQuery(this, CanClose); })) {
        QWidget::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TFormMain::FormCloseQuery(QObject*, bool& CanClose) {
    CanClose = false; // until the question is answered, and the take saved if asked
    CanClose = FTakeDialogs.MayClose();
}

void TFormMain::FormResize(QObject*) {
    FormLayout::HoldMinimumSize(*this);
    ImgBoard->move(FormLayout::BoardLeft, FormLayout::BoardTop);
    const QSize bitmap = FormLayout::BitmapSize(*this, *ImgBoard);
    ImgBoard->SetBitmapWidth(bitmap.width());
    ImgBoard->SetBitmapHeight(bitmap.height());
    DrawBoard(*ImgBoard, note, range, FOptions);
}

void TFormMain::BtnOptionsChange(QObject*, const OptionRow& row) {
    const StartOptions chosen = BtnOptions->Options();
    bool synth = false;
    try {
        synth = TellSoundFont(FSynth, row, chosen, FOptions);
    } catch (...) {
        BtnOptions->SetOptions(FOptions); // the SoundFont in use stays
        throw;
    }
    // The built-in synth opens with the SoundFont when it is the port in use.
    bool reopen = synth && CmbMidiDevice->currentIndex() == 0;
    FOptions = chosen;
    if ((row.effects & Settings) != 0) {
        FRow->Show(FOptions);
        reopen = FRow->ShowPort(FOptions.port) || reopen;
    }
    Core().SetOptions(FOptions);
    FollowRounding();
    if ((row.effects & Take) != 0 && FTake != nullptr) {
        FTake->SetRecording(FOptions.recording, Core().SetupMessages());
    }
    // The settings go out once: a port opened sends them.
    if (reopen) {
        PortSetup();
    } else if ((row.effects & Resend) != 0) {
        ChangeOption();
    }
    if ((row.effects & Repaint) != 0) {
        FormResize(this);
    }
    // A preset may turn the keys or the MIDI input on or off too.
    if ((row.effects & (Keys | Settings)) != 0) {
        FBoardFocus->Follow(FOptions.keys);
    }
    FMidiIn.Follow(row, FOptions, *BtnOptions);
    TellSettings(row.name);
}

void TFormMain::BtnOptionsSaveMidiFile(QObject*) {
    FTakeDialogs.SaveMidiFile();
}

void TFormMain::BtnClearClick(QObject*) {
    FormResize(this);
}

void TFormMain::BtnBitmapClick(QObject*) {
    const QString name = QString::fromStdString(SavedFileName(".bmp"));
    SaveBitmapFile(ImgBoard->Bitmap(), name);
    MessageBox::Show(tr("Bitmap File:  %1  was saved.").arg(name));
}

} // namespace aerolyre
