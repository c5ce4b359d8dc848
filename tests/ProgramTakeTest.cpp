// Takes on the program as main assembles it (the system service, the take's pass-through, the
// window), offscreen: a take starts with the output's state, Record off and on continues it,
// it records what was played also when the synth cannot sound, an unsaved menu take is asked
// about on close and saved at any other end, and a write failure shows without blocking.
#include "Program.h"
#include "support/ScopedEnv.h"
#include "support/TakeFile.h"

#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/Mnemonics.h"
#include "ui/OptionsButton.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;
using takefile::Bytes;
using takefile::Event;

constexpr double MicrosPerTick = 500000.0 / 960.0;

QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (WithoutMnemonic(action->text()) == text) {
            return action;
        }
    }
    return nullptr;
}

// The messages of a take, without their ticks.
std::vector<Bytes> Messages(const std::vector<Event>& events) {
    std::vector<Bytes> messages;
    for (const Event& event : events) {
        messages.push_back(event.bytes);
    }
    return messages;
}

bool Holds(const std::vector<Event>& events, const Bytes& message) {
    return std::any_of(events.begin(), events.end(),
                       [&](const Event& event) { return event.bytes == message; });
}

long NoteOns(const std::vector<Event>& events) {
    return std::count_if(events.begin(), events.end(), [](const Event& event) {
        return (event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] > 0;
    });
}

// What the window records as the output's state on channel 1 after a press at board x 496
// (bend 0) and y 200 (expression 63): voice 80, the bend range of 18 with its null parameter
// number, the bend and the expression.
const std::vector<Bytes> SetupAfterPress = {
    {0xC0, 0x4F},       {0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x12},
    {0xB0, 0x65, 0x7F}, {0xB0, 0x64, 0x7F}, {0xE0, 0x00, 0x40}, {0xB0, 0x0B, 0x3F}};

class ProgramTakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Work.isValid());
        ASSERT_TRUE(Quiet.isValid());
        Previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(Work.path()));
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            Boxes.push_back({kind, text});
        });
        MessageBox::SetAsker([this](const QString& text) {
            Questions.push_back(text);
            return Answer;
        });
        // No PulseAudio server, no ALSA device, no JACK server: a built-in synth that plays in
        // real time finds no audio output.
        std::ofstream(Quiet.filePath(QStringLiteral("asound.conf")).toStdString())
            << "# no devices\n";
        Pulse = std::make_unique<ScopedEnv>(
            "PULSE_SERVER", "unix:" + Quiet.filePath(QStringLiteral("no-pulse")).toStdString());
        Alsa = std::make_unique<ScopedEnv>(
            "ALSA_CONFIG_PATH", Quiet.filePath(QStringLiteral("asound.conf")).toStdString());
        Jack = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", "aerolyre-no-such-server");
    }

    void TearDown() override {
        TheProgram.reset();
        QDir::setCurrent(Previous);
        MessageBox::SetPresenter({});
        MessageBox::SetAsker({});
    }

    /// The program and its window, shown and active; offline, the built-in synth takes every
    /// message and renders only on request, else it plays in real time and finds no output.
    void Start(StartOptions options = {}, bool offline = true) {
        SystemMidiOutService::Options service;
        service.offlineSynth = offline;
        TheProgram = std::make_unique<Program>(Table, std::move(options), service);
        Form = &TheProgram->OpenWindow();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    void Trigger(const char* entry) {
        QAction* action = FindAction(Form->BtnOptions->Menu(), QString::fromUtf8(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }

    void Play(int x, int y) {
        QTest::mousePress(Form->ImgBoard, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::mouseRelease(Form->ImgBoard, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }

    /// The takes saved in the working directory, by name.
    QStringList SavedTakes() const {
        return QDir(Work.path())
            .entryList({QStringLiteral("Aerolyre_*.mid")}, QDir::Files, QDir::Name);
    }

    /// Save MIDI File, then the one take it wrote, read back.
    takefile::Take SaveAndRead() {
        Trigger("Save MIDI File");
        const QStringList saved = SavedTakes();
        EXPECT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
        if (saved.isEmpty()) {
            return {};
        }
        const takefile::Take take =
            takefile::ReadTakeFile(Work.filePath(saved.first()).toStdString());
        QFile::remove(Work.filePath(saved.first()));
        return take;
    }

    struct Box {
        MessageBox::Kind kind;
        QString text;
    };

    QTemporaryDir Work;
    QTemporaryDir Quiet;
    QString Previous;
    std::unique_ptr<ScopedEnv> Pulse, Alsa, Jack;
    const OptionTable Table{ProgramOptionChecks()};
    std::unique_ptr<Program> TheProgram;
    TFormMain* Form = nullptr;
    std::vector<Box> Boxes;
    std::vector<QString> Questions;
    MessageBox::Answer Answer = MessageBox::Answer::Cancel;
};

TEST_F(ProgramTakeTest, AMenuTakeStartsWithTheOutputsStateAndRecordOffAndOnContinuesIt) {
    Start();
    Play(496, 200); // before Record: only its state is in the take
    Trigger("Record");
    Play(496, 100); // expression 95
    const takefile::Take first = SaveAndRead();
    const std::vector<Bytes> firstMessages = Messages(first.events);
    ASSERT_GE(firstMessages.size(), SetupAfterPress.size());
    EXPECT_EQ(std::vector<Bytes>(firstMessages.begin(),
                                 firstMessages.begin() +
                                     static_cast<std::ptrdiff_t>(SetupAfterPress.size())),
              SetupAfterPress);
    EXPECT_TRUE(Holds(first.events, {0x90, 0x48, 0x7F}));
    EXPECT_TRUE(Holds(first.events, {0xB0, 0x0B, 0x5F}));

    // Off: what is played is not in the take; on again: the same take goes on after the gap,
    // from the output's state once more.
    Trigger("Record");
    Play(496, 300); // expression 31
    QTest::qWait(300);
    Trigger("Record");
    Play(496, 200);
    const takefile::Take whole = SaveAndRead();
    EXPECT_EQ(NoteOns(whole.events), 2) << "the note played while off is not in the take";
    const std::vector<Bytes> messages = Messages(whole.events);
    ASSERT_GE(messages.size(), firstMessages.size() + SetupAfterPress.size());
    EXPECT_EQ(std::vector<Bytes>(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(
                                                                          firstMessages.size())),
              firstMessages);
    // The state after the last press before the gap (x 496, y 300) starts the second part.
    std::vector<Bytes> resumed = SetupAfterPress;
    resumed.back() = {0xB0, 0x0B, 0x1F};
    const auto second = whole.events.begin() + static_cast<std::ptrdiff_t>(firstMessages.size());
    EXPECT_EQ(Messages({second, second + static_cast<std::ptrdiff_t>(resumed.size())}), resumed);
    const double gap = static_cast<double>(second->tick - (second - 1)->tick) * MicrosPerTick;
    EXPECT_GE(gap, 300'000.0) << "the gap stays in the take as time";
    EXPECT_EQ(whole.events.back().bytes, (Bytes{0x80, 0x48, 0x00}));
}

TEST_F(ProgramTakeTest, RecordOffAndOnContinuesARecordTakeInItsFile) {
    StartOptions options;
    options.record = Work.filePath(QStringLiteral("take")).toStdString();
    Start(options);
    Play(496, 100);
    Trigger("Record"); // it starts on with --record
    Play(496, 300);
    Trigger("Record");
    Play(496, 200);
    TheProgram.reset();

    const takefile::Take take =
        takefile::ReadTakeFile(Work.filePath(QStringLiteral("take.mid")).toStdString());
    const std::vector<Bytes> messages = Messages(take.events);
    // As before: the window's settings at its start, with nothing ahead of them.
    const std::vector<Bytes> settings = {{0xB0, 0x7B, 0x00}, {0xC0, 0x4F},
                                         {0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00},
                                         {0xB0, 0x06, 0x12}, {0xE0, 0x00, 0x40}};
    ASSERT_GE(messages.size(), settings.size());
    EXPECT_EQ(std::vector<Bytes>(messages.begin(), messages.begin() + 6), settings);
    EXPECT_TRUE(Holds(take.events, {0xB0, 0x0B, 0x5F}));
    // The note played while off is not in the take; the one after Record on again is.
    EXPECT_EQ(NoteOns(take.events), 2);
    EXPECT_TRUE(Holds(take.events, {0xB0, 0x0B, 0x3F}));
    EXPECT_EQ(take.events.back().bytes, (Bytes{0x80, 0x48, 0x00}));
    EXPECT_TRUE(SavedTakes().isEmpty()) << "a --record take is its file";
}

TEST_F(ProgramTakeTest, ATakeRecordsWhatWasPlayedWhenTheSynthCannotSound) {
    Start({}, false);
    const QString notice = QStringLiteral("No sound: the built-in synth found no audio output");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->STBar->SimpleText() == notice; }, 60'000))
        << Form->STBar->SimpleText().toStdString();
    Trigger("Record");
    Play(496, 100);
    const takefile::Take take = SaveAndRead();
    EXPECT_TRUE(Holds(take.events, {0xB0, 0x0B, 0x5F}));
    EXPECT_TRUE(Holds(take.events, {0x90, 0x48, 0x7F}));
    EXPECT_TRUE(Holds(take.events, {0x80, 0x48, 0x00}));
}

TEST_F(ProgramTakeTest, ClosingAsksAboutAnUnsavedMenuTakeAndEveryOtherEndSavesIt) {
    // Nothing played since Record: nothing to ask.
    Start();
    Trigger("Record");
    bool canClose = true;
    Form->FormCloseQuery(Form, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(Questions.empty());
    TheProgram.reset();
    EXPECT_TRUE(SavedTakes().isEmpty());

    const struct {
        MessageBox::Answer answer;
        bool closes;
        bool savedOnClose;
        bool savedAtEnd;
    } cases[] = {
        {MessageBox::Answer::Save, true, true, false},
        {MessageBox::Answer::Discard, true, false, false},
        // Kept open; then the program ends without asking (a signal): the take is saved.
        {MessageBox::Answer::Cancel, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Questions.clear();
        Boxes.clear();
        Start();
        Trigger("Record");
        Play(496, 100);
        Answer = c.answer;
        canClose = true;
        Form->FormCloseQuery(Form, canClose);
        EXPECT_EQ(canClose, c.closes);
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_TRUE(Questions[0].contains(QStringLiteral("not been saved")))
            << Questions[0].toStdString();
        EXPECT_EQ(SavedTakes().size(), c.savedOnClose ? 1 : 0);

        testing::internal::CaptureStderr();
        TheProgram.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        const QStringList saved = SavedTakes();
        ASSERT_EQ(saved.size(), c.savedOnClose || c.savedAtEnd ? 1 : 0);
        if (c.savedAtEnd) {
            EXPECT_NE(said.find("aerolyre: the take that was not saved is in " +
                                saved.first().toStdString()),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said.find("not saved"), std::string::npos) << said;
        }
        if (!saved.isEmpty()) {
            const takefile::Take take =
                takefile::ReadTakeFile(Work.filePath(saved.first()).toStdString());
            EXPECT_TRUE(Holds(take.events, {0x90, 0x48, 0x7F}));
            EXPECT_EQ(take.events.back().bytes, (Bytes{0x80, 0x48, 0x00}));
            QFile::remove(Work.filePath(saved.first()));
        }
        EXPECT_FALSE(QDir::temp().exists(QStringLiteral("aerolyre-take-%1.mid").arg(::getpid())))
            << "the take in the temporary folder is gone";
    }

    // The end after exit() from a library (the display gone) saves it too.
    Start();
    Trigger("Record");
    Play(496, 100);
    testing::internal::CaptureStderr();
    TheProgram->SilenceAndFinish();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SavedTakes().size(), 1) << said;
    EXPECT_NE(said.find("the take that was not saved is in Aerolyre_"), std::string::npos) << said;
}

TEST_F(ProgramTakeTest, AWriteFailureShowsInTheStatusLineAndAWindowThatDoesNotBlock) {
    // Past the command line's check: the folder is gone by the time the take is written.
    StartOptions options;
    options.record = Work.filePath(QStringLiteral("gone/take")).toStdString();
    Start(options);
    const QString failure = QStringLiteral("Cannot record into ") +
                            Work.filePath(QStringLiteral("gone/take.mid")) +
                            QStringLiteral(": No such file or directory");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes.empty(); }, 5000));
    EXPECT_EQ(Boxes[0].kind, MessageBox::Kind::Notice);
    EXPECT_EQ(Boxes[0].text, failure);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->STBar->SimpleText() == failure; }, 5000))
        << Form->STBar->SimpleText().toStdString();
    // One failure, one window, however long it stands.
    QTest::qWait(600);
    EXPECT_EQ(Boxes.size(), 1u);
}

} // namespace

} // namespace aerolyre
