#include "FormMainU.h"

#include "midi/VoiceNames.h"

#include "app/ProcessMessages.h"
#include "app/Random.h"
#include "base/SavedFileName.h"
#include "midi/DeviceNames.h"
#include "midi/MidiVocabulary.h"
#include "ui/BitmapFile.h"
#include "ui/BoardDrawing.h"
#include "ui/Color.h"
#include "ui/FocusedWheel.h"
#include "ui/HandlerBoundary.h"
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/OptionsButton.h"
#include "ui/SoundNotice.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"
#include "ui/StatusLineText.h"
#include "ui/Ticker.h"
#include "ui/WindowsFont.h"

// uic names setupUi's parameter after the form, which shadows the global FormMain.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_FormMainU.h"
#pragma GCC diagnostic pop

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace aerolyre {

TFormMain* FormMain = nullptr;

namespace {

// Logical pixels, as is all of the window's layout: Qt scales them by the desktop's scale
// (the screen's device pixel ratio), so that at 96 dpi they are device pixels.
constexpr int MinOuterWidth = 400;
constexpr int MinOuterHeight = 300;
constexpr int BoardLeft = 2;
constexpr int BoardTop = 34;
constexpr int BitmapWidthMargin = 14;
constexpr int BitmapHeightMargin = 92;
// How often the window asks whether the output can sound.
constexpr int SoundCheckInterval = 250;
// How often a note that rounds while the pointer stands still sends its bend.
constexpr int RoundingInterval = 5;
// The Options button, after Save Image at the right end of the settings row.
constexpr int OptionsLeft = 927;
constexpr int OptionsWidth = 60;

constexpr int HighestNote = 118;
constexpr int LowestNoteAboveRange = 15;

const QString JapaneseFont = QStringLiteral("ＭＳ Ｐゴシック");
const QString UiFont = QStringLiteral("Meiryo UI");

} // namespace

TFormMain::TFormMain(MidiOutService& service, const OptionTable& table, StartOptions options,
                     TakeControl* take, SoundFontSetting* synth, QWidget* parent)
    : QWidget(parent), FService(service), FTake(take), FSynth(synth), FOptions(std::move(options)) {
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
    BtnOptions->setGeometry(OptionsLeft, BtnBitmap->y(), OptionsWidth, BtnBitmap->height());
    BtnOptions->setFocusPolicy(Qt::NoFocus);
    // A take given a file records from the start.
    FOptions.recording = FOptions.recording || !FOptions.record.empty();
    BtnOptions->SetOptions(FOptions);
    FLaidOutSize = size();

    ApplyFonts();
    CentreOnScreen();
    BindHandlers();
    // Before FormCreate: the settings it sends ask whether a note rounds.
    FRoundingTimer = new Ticker(RoundingInterval, this);
    connect(FRoundingTimer, &QTimer::timeout, this,
            [this] { RunHandler([this] { RoundingTick(); }); });
    RunHandler([this] { FormCreate(this); });
    FSoundCheck = new QTimer(this);
    connect(FSoundCheck, &QTimer::timeout, this, [this] {
        RunHandler([this] {
            Core().GreetNewPeers();
            CheckTakeFailure();
            ShowSoundNotice();
        });
    });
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

void TFormMain::ApplyFonts() {
    constexpr int Height = 12;
    setFont(WindowsFont(JapaneseFont, Height));
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Label5,
                                                            CBDraw, BtnClear}) {
        control->setFont(WindowsFont(UiFont, Height));
    }
    BtnBitmap->setFont(WindowsFont(UiFont, 11));
    CmbMidiDevice->setFont(WindowsFont(JapaneseFont, Height));
}

void TFormMain::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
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
    ImgBoard->OnTouchDown = [this](int id, int x, int y) { ImgBoardTouchDown(ImgBoard, id, x, y); };
    ImgBoard->OnTouchMove = [this](int id, int x, int y) { ImgBoardTouchMove(ImgBoard, id, x, y); };
    ImgBoard->OnTouchUp = [this](int id, int x, int y) { ImgBoardTouchUp(ImgBoard, id, x, y); };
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
    ImgBoard->OnMouseDown = nullptr;
    ImgBoard->OnMouseMove = nullptr;
    ImgBoard->OnMouseUp = nullptr;
    ImgBoard->OnTouchDown = nullptr;
    ImgBoard->OnTouchMove = nullptr;
    ImgBoard->OnTouchUp = nullptr;
    ImgBoard->OnPixelRatioChange = nullptr;
    disconnect(CmbMidiDevice, nullptr, this, nullptr);
    disconnect(BtnClear, nullptr, this, nullptr);
    disconnect(BtnBitmap, nullptr, this, nullptr);
}

TMidiOut& TFormMain::Midi() {
    if (!MidiOut) {
        throw std::logic_error("The MIDI output was not created");
    }
    return *MidiOut;
}

Instrument& TFormMain::Core() {
    if (!FCore) {
        throw std::logic_error("The instrument was not created");
    }
    return *FCore;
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
    CmbMidiDevice->addItem(QString::fromUtf8(DefaultPortName));
    for (const std::string& name : OutputDeviceNames(FService)) {
        CmbMidiDevice->addItem(QString::fromStdString(name).left(32));
    }
    CmbMidiDevice->setCurrentIndex(0);
    if (!FOptions.port.empty()) {
        std::vector<std::string> items;
        for (int i = 0; i < CmbMidiDevice->count(); ++i) {
            items.push_back(CmbMidiDevice->itemText(i).toStdString());
        }
        if (const int chosen = FindDeviceName(items, FOptions.port); chosen >= 0) {
            CmbMidiDevice->setCurrentIndex(chosen);
        }
    }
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
    Core().BeginSettings({ch, note, range});
    for (const int c : Core().ChannelsInUse()) {
        Midi().OutAllNoteOff(c);
        Midi().OutProgramChange(c, SpnVoice->value() - 1);
        Midi().OutRPN(c, midi::RpnPitchBendSensitivityMsb, midi::RpnPitchBendSensitivityLsb,
                      Core().SentBendRange());
        Midi().OutBend(c, 0);
    }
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
        const Gesture pointer = Gesture::Pointer(static_cast<int>(Button));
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
    for (const Gesture& pointer : Core().MovingPointers()) {
        MoveSteps(pointer, X, Y);
    }
}

void TFormMain::MoveSteps(Gesture gesture, int X, int Y) {
    const int H = ImgBoard->height();
    const std::optional<Played> played =
        Core().Move(gesture, {X, Y, ImgBoard->PenPressure()}, {ImgBoard->width(), H});
    if (!played) {
        return;
    }
    // Each note draws its own trail; the status line follows the newest.
    if (CBDraw->isChecked()) {
        DrawTrailDot(played->x, played->y, H);
    }
    if (Core().Newest(gesture)) {
        WriteStatusLine(played->pitch, played->loudness);
    }
    FollowRounding();
}

void TFormMain::ImgBoardMouseUp(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    Core().Release(Gesture::Pointer(static_cast<int>(Button)));
    // In MPE another button may still hold its note.
    FMouse = Core().PointerNotesHeld();
    ClearStatusWhenSilent();
}

void TFormMain::ImgBoardTouchDown(QObject*, int Id, int X, int Y) {
    Core().GreetNewPeers();
    // As with the mouse, a touch on the left edge starts no note.
    if (Core().Mpe() && X > 0) {
        const Gesture touch = Gesture::Touch(Id);
        Core().Start(touch);
        MoveSteps(touch, X, Y);
        Core().NoteOn(touch);
    }
}

void TFormMain::ImgBoardTouchMove(QObject*, int Id, int X, int Y) {
    if (Core().Mpe()) {
        MoveSteps(Gesture::Touch(Id), X, Y);
    }
}

void TFormMain::ImgBoardTouchUp(QObject*, int Id, int, int) {
    if (Core().Mpe()) {
        Core().Release(Gesture::Touch(Id));
        ClearStatusWhenSilent();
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
        FSoundNotice.clear(); // shown again at the next check
    }
}

std::vector<TMidiShortMsg> TFormMain::SetupMessages() const {
    return FCore ? FCore->SetupMessages() : std::vector<TMidiShortMsg>{};
}

void TFormMain::ShowSoundNotice() {
    if (FMouse || !FCore || FCore->NotesHeld()) {
        return; // the status line shows the note
    }
    std::string reason;
    const MMRESULT state = Midi().OutputState(reason);
    const QString notice =
        FNotice.Update(state, reason, FTake != nullptr ? FTake->Failure().text : std::string());
    if (notice != FSoundNotice) {
        FSoundNotice = notice;
        STBar->SetSimpleText(notice);
    }
}

void TFormMain::CheckTakeFailure() {
    if (FTake == nullptr) {
        return;
    }
    const TakeControl::WriteFailure failure = FTake->Failure();
    if (failure.count == FTakeFailuresShown) {
        return;
    }
    FTakeFailuresShown = failure.count;
    if (!failure.text.empty()) {
        MessageBox::ShowNotice(QString::fromStdString(failure.text), this);
    }
}

void TFormMain::DrawTrailDot(int X, int Y, int H) {
    Canvas& canvas = ImgBoard->GetCanvas();
    canvas.Pen.Style = Qt::SolidLine;
    const int blue = RandomBelow(256);
    const int green = RandomBelow(170);
    const int red = RandomBelow(256);
    canvas.Pen.Color = static_cast<TColor>(blue * 65536 + green * 256 + red);
    canvas.Pen.Width = 3;
    if (X > 0 && Y < H) {
        canvas.Ellipse(X - 1, Y - 1, X + 2, Y + 2);
    }
}

void TFormMain::WriteStatusLine(double pitch, int expression) {
    StatusLineBuffer buffer;
    STBar->SetSimpleText(StatusLineText(buffer, pitch, expression));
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
    if (FTake == nullptr || !FTake->Unsaved()) {
        return;
    }
    switch (MessageBox::AskSaveDiscardCancel(
        QStringLiteral("The take recorded from the Options menu has not been saved.\n\n"
                       "Save it as a MIDI file?"))) {
    case MessageBox::Answer::Save:
        CanClose = false; // until the take is saved
        BtnOptionsSaveMidiFile(BtnOptions);
        CanClose = true;
        break;
    case MessageBox::Answer::Discard:
        FTake->Discard();
        break;
    case MessageBox::Answer::Cancel:
        CanClose = false;
        break;
    }
}

void TFormMain::FormResize(QObject*) {
    const QSize frame = frameGeometry().size() - size();
    if (frameGeometry().width() < MinOuterWidth) {
        resize(MinOuterWidth - frame.width(), height());
    }
    if (frameGeometry().height() < MinOuterHeight) {
        resize(width(), MinOuterHeight - frame.height());
    }
    // Hold the frame too, so that it cannot be dragged smaller.
    setMinimumSize(MinOuterWidth - frame.width(), MinOuterHeight - frame.height());
    ImgBoard->move(BoardLeft, BoardTop);

    // The bitmap covers the board also where the window's frame is thinner than the margins
    // assume.
    const QRect outer = frameGeometry();
    ImgBoard->SetBitmapWidth(std::max(outer.width() - BitmapWidthMargin, ImgBoard->width()));
    ImgBoard->SetBitmapHeight(std::max(outer.height() - BitmapHeightMargin, ImgBoard->height()));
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
    if (FTake == nullptr) {
        return;
    }
    const QString name = QString::fromStdString(SavedFileName(".mid"));
    FTake->SaveTake(name.toStdString());
    MessageBox::Show(QStringLiteral("MIDI File:  ") + name + QStringLiteral("  was saved."));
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
