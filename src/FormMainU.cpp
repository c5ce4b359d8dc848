#include "FormMainU.h"

#include "app/ProcessMessages.h"
#include "app/Random.h"
#include "base/SavedFileName.h"
#include "midi/DeviceNames.h"
#include "midi/VoiceNames.h"
#include "ui/AccessibleWindow.h"
#include "ui/BitmapFile.h"
#include "ui/BoardDrawing.h"
#include "ui/FocusedWheel.h"
#include "ui/FormLayout.h"
#include "ui/HandlerBoundary.h"
#include "ui/MessageBox.h"
#include "ui/OptionsButton.h"
#include "ui/OverflowRow.h"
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

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace aerolyre {

TFormMain* FormMain = nullptr;

namespace {

// How often the window asks whether the output can sound.
constexpr int SoundCheckInterval = 250;
// How often a note that rounds while the pointer stands still sends its bend.
constexpr int RoundingInterval = 5;

constexpr int HighestNote = 118;
constexpr int LowestNoteAboveRange = 15;

} // namespace

TFormMain::TFormMain(MidiOutService& service, const OptionTable& table, StartOptions options,
                     TakeControl* take, SoundFontSetting* synth, QWidget* parent)
    : QWidget(parent), FService(service), FTake(take), FTakeDialogs(take), FSynth(synth),
      FOptions(std::move(options)) {
    FormMain = this;
    Ui::FormMain layout;
    layout.setupUi(this);
    setObjectName(QStringLiteral("FormMain"));
    SpnNote = layout.SpnNote;
    SpnVoice = layout.SpnVoice;
    SpnRange = layout.SpnRange;
    SpnCH = layout.SpnCH;
    CmbMidiDevice = layout.CmbMidiDevice;
    CBDraw = layout.CBDraw;
    BtnClear = layout.BtnClear;
    STBar = layout.STBar;
    ImgBoard = layout.ImgBoard;
    Label1 = layout.Label1;
    Label2 = layout.Label2;
    Label3 = layout.Label3;
    Label4 = layout.Label4;
    Label5 = layout.Label5;
    ListBox1 = layout.ListBox1;
    EditVoice = layout.EditVoice;
    BtnBitmap = layout.BtnBitmap;
    BtnOptions = new OptionsButton(table, this);
    BtnOptions->setObjectName(QStringLiteral("BtnOptions"));
    BtnOptions->setGeometry(FormLayout::OptionsLeft, BtnBitmap->y(), FormLayout::OptionsWidth,
                            BtnBitmap->height());
    // A take given a file records from the start.
    FOptions.recording = FOptions.recording || !FOptions.record.empty();
    BtnOptions->SetOptions(FOptions);
    FLaidOutSize = size();

    FormLayout::ApplyFonts(*this, {Label1, Label2, Label3, Label4, Label5, CBDraw, BtnClear},
                           *BtnBitmap, *CmbMidiDevice);
    FRow = new OverflowRow(*this, *ImgBoard);
    FAccess = new AccessibleWindow(*this, *ImgBoard);
    CentreOnScreen(*this);
    BindHandlers();
    // Before FormCreate: the settings it sends ask whether a note rounds.
    FRoundingTimer = new Ticker(RoundingInterval, this);
    connect(FRoundingTimer, &QTimer::timeout, this,
            [this] { RunHandler([this] { RoundingTick(); }); });
    RunHandler([this] { FormCreate(this); });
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
    SpnNote->OnChange = [this] { SpnNoteChange(SpnNote); };
    SpnVoice->OnChange = [this] { SpnCHChange(SpnVoice); };
    SpnRange->OnChange = [this] { SpnRangeChange(SpnRange); };
    SpnCH->OnChange = [this] { SpnCHChange(SpnCH); };
    RequireFocusForWheel(CmbMidiDevice);
    connect(CmbMidiDevice, &QComboBox::activated, this,
            [this] { RunHandler([this] { CmbMidiDeviceClick(CmbMidiDevice); }); });
    connect(BtnClear, &QPushButton::clicked, this,
            [this] { RunHandler([this] { BtnClearClick(BtnClear); }); });
    connect(BtnBitmap, &QPushButton::clicked, this,
            [this] { RunHandler([this] { BtnBitmapClick(BtnBitmap); }); });
    BtnOptions->OnChange = [this](const OptionRow& row) { BtnOptionsChange(BtnOptions, row); };
    // The one action of the menu follows Record.
    BtnOptions->OnAction = [this](const OptionRow&) { BtnOptionsSaveMidiFile(BtnOptions); };
    ImgBoard->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                   int y) { ImgBoardMouseDown(ImgBoard, button, shift, x, y); };
    ImgBoard->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
        ImgBoardMouseMove(ImgBoard, shift, x, y);
    };
    ImgBoard->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                 int y) { ImgBoardMouseUp(ImgBoard, button, shift, x, y); };
    ImgBoard->OnTouch = [this](TouchPhase phase, int id, int x, int y) {
        ImgBoardTouch(ImgBoard, phase, id, x, y);
    };
    // On a screen of another scale the board is drawn afresh, sharp, as after a resize.
    ImgBoard->OnPixelRatioChange = [this] { FormResize(this); };
}

void TFormMain::UnbindHandlers() {
    if (FSoundCheck != nullptr) {
        FSoundCheck->stop();
    }
    if (FRoundingTimer != nullptr) {
        FRoundingTimer->stop();
    }
    for (SpinEdit* box : {SpnNote, SpnVoice, SpnRange, SpnCH}) {
        box->OnChange = nullptr;
    }
    BtnOptions->OnChange = nullptr;
    BtnOptions->OnAction = nullptr;
    ImgBoard->ClearHandlers();
    for (QObject* sender : std::initializer_list<QObject*>{CmbMidiDevice, BtnClear, BtnBitmap}) {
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
    PortSetup();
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
    std::vector<std::string> items{DefaultPortName};
    for (const std::string& name : OutputDeviceNames(FService)) {
        items.push_back(QString::fromStdString(name).left(32).toStdString());
    }
    for (const std::string& item : items) {
        CmbMidiDevice->addItem(QString::fromStdString(item));
    }
    const int chosen = FOptions.port.empty() ? 0 : FindDeviceName(items, FOptions.port);
    CmbMidiDevice->setCurrentIndex(std::max(chosen, 0));
}

void TFormMain::PortSetup() {
    Midi().Close();
    Midi().Open(CmbMidiDevice->currentIndex() - 1);
    Core().DeviceOpened();
    ChangeOption();
}

void TFormMain::CmbMidiDeviceClick(QObject*) {
    PortSetup();
}

bool TFormMain::SettingsWithinLimits() const {
    return SpnCH->valueWithinLimits() && SpnVoice->valueWithinLimits() &&
           SpnRange->valueWithinLimits();
}

int TFormMain::HalfRange() const {
    return SpnRange->value() / 2;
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
    if (!SettingsWithinLimits() || !SpnNote->valueWithinLimits()) {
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
}

void TFormMain::SpnCHChange(QObject*) {
    if (!SettingsWithinLimits()) {
        return;
    }
    ChangeOption();
}

void TFormMain::KeepNoteInBounds() {
    if (SpnNote->value() > HighestNote - HalfRange()) {
        SpnNote->setValue(HighestNote - HalfRange());
    }
    // Also below the box's own minimum, which the lowest ranges' bound would let through.
    const int lowest = HalfRange() + LowestNoteAboveRange;
    if (SpnNote->value() < lowest || SpnNote->value() < SpnNote->minimum()) {
        SpnNote->setValue(lowest);
    }
}

void TFormMain::SpnNoteChange(QObject*) {
    // A note typed digit by digit passes through numbers below the box's limits (6 on the
    // way to 60): the note correction waits for a number the box accepts.
    if (!SettingsWithinLimits() || !SpnNote->valueWithinLimits()) {
        return;
    }
    KeepNoteInBounds();
    ChangeOption();
    // Labels, a scale's lines and a tuning's name pitches, which move with the base note.
    if (BoardMarked(FOptions)) {
        FormResize(this);
    }
}

void TFormMain::SpnRangeChange(QObject*) {
    if (!SettingsWithinLimits()) {
        return;
    }
    KeepNoteInBounds();
    ChangeOption();
    FormResize(this);
}

// ---- The playing surface ----

void TFormMain::ImgBoardMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                  int Y) {
    // A peer that has just connected hears the set-up before the note.
    Core().GreetNewPeers();
    FMouse = true;
    if (X > 0) {
        const NoteSource pointer = NoteSource::Pointer(static_cast<int>(Button));
        Core().Start(pointer);
        MoveSteps(pointer, X, Y);
        Core().NoteOn(pointer);
    }
}

void TFormMain::ImgBoardMouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y) {
    if (!FMouse) {
        return;
    }
    // In MPE every button held moves its own note.
    for (const NoteSource& pointer : Core().MovingPointers()) {
        MoveSteps(pointer, X, Y);
    }
}

void TFormMain::MoveSteps(NoteSource gesture, int X, int Y) {
    const int H = ImgBoard->height();
    const std::optional<Played> played =
        Core().Move(gesture, {X, Y, ImgBoard->PenPressure()}, {ImgBoard->width(), H});
    if (!played) {
        return;
    }
    // Each note draws its own trail; the status line follows the newest.
    if (CBDraw->isChecked()) {
        DrawTrailDot(ImgBoard->GetCanvas(), played->x, played->y, H, &RandomBelow);
    }
    if (Core().Newest(gesture)) {
        WriteStatusLine(played->pitch, played->loudness);
    }
    FollowRounding();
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
    switch (Phase) {
    case TouchPhase::Down:
        Core().GreetNewPeers();
        // As with the mouse, a touch on the left edge starts no note.
        if (X > 0) {
            Core().Start(touch);
            MoveSteps(touch, X, Y);
            Core().NoteOn(touch);
        }
        break;
    case TouchPhase::Move:
        MoveSteps(touch, X, Y);
        break;
    case TouchPhase::Up:
        Core().Release(touch);
        ClearStatusWhenSilent();
        break;
    }
}

void TFormMain::RoundingTick() {
    if (const std::optional<Played> newest = Core().Tick()) {
        WriteStatusLine(newest->pitch, newest->loudness);
    }
    FollowRounding();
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
    // The board is anchored to all four sides, the status line docked at the bottom.
    const QSize delta = event->size() - FLaidOutSize;
    FLaidOutSize = event->size();
    ImgBoard->resize(ImgBoard->size() + delta);
    STBar->setGeometry(0, height() - STBar->height(), width(), STBar->height());
    RunHandler([this] { FormResize(this); });
}

void TFormMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (event->spontaneous()) {
        canClose = false; // stays open when the handler fails
        RunHandler([this, &canClose] {
            canClose = true;
            FormCloseQuery(this, canClose);
        });
    }
    if (canClose) {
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
    if ((row.effects & Synth) != 0) {
        // The synth is told first: a SoundFont it refuses leaves the one in use.
        try {
            if (FSynth == nullptr) {
                throw std::logic_error("No synth takes the SoundFont");
            }
            FSynth->SetSoundFont(chosen.soundFont);
        } catch (...) {
            // A take given a file records from the start.
            FOptions.recording = FOptions.recording || !FOptions.record.empty();
            BtnOptions->SetOptions(FOptions);
            throw;
        }
    }
    FOptions = chosen;
    Core().SetOptions(FOptions);
    FollowRounding();
    if ((row.effects & Take) != 0 && FTake != nullptr) {
        FTake->SetRecording(FOptions.recording, Core().SetupMessages());
    }
    if ((row.effects & Resend) != 0) {
        ChangeOption();
    }
    // The built-in synth opens with the SoundFont when it is the port in use.
    if ((row.effects & Synth) != 0 && CmbMidiDevice->currentIndex() == 0) {
        PortSetup();
    }
    if ((row.effects & Repaint) != 0) {
        FormResize(this);
    }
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
    MessageBox::Show(QStringLiteral("Bitmap File:  ") + name + QStringLiteral("  was saved."));
}

} // namespace aerolyre
