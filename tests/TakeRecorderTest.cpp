// The take as the window and the command line use it: recording through the tap, saving the
// take so far, and failures that name the file and the reason.
#include "take/TakeRecorder.h"
#include "support/FormFixture.h"

#include "ui/OptionsButton.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>

namespace aerolyre {

namespace {

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Holds(const std::string& bytes, std::initializer_list<unsigned char> run) {
    return bytes.find(std::string(run.begin(), run.end())) != std::string::npos;
}

class TakeRecorderTest : public FormFixture {
protected:
    void ConfigureService() override { Take = std::make_unique<TakeRecorder>(Service); }
    MidiOutService& ServiceInUse() override { return Take->Service(); }
    void SetUp() override {
        FormFixture::SetUp();
        // The window on the take, as the program makes it.
        Form.reset();
        Form = std::make_unique<TFormMain>(Take->Service(), Table, StartOptions{}, Take.get());
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override {
        FormFixture::TearDown();
        Take.reset();
    }
    std::unique_ptr<TakeRecorder> Take;
    QTemporaryDir Work;
};

TEST_F(TakeRecorderTest, TheMenuRecordsWhatIsPlayedAndSavesTheTakeSoFar) {
    QAction* record = FindAction(Form->BtnOptions->Menu(), QStringLiteral("Record"));
    QAction* save = FindAction(Form->BtnOptions->Menu(), QStringLiteral("Save MIDI File"));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(save, nullptr);

    // With no take, saving says why it cannot.
    save->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(Boxes[0].text.contains(QStringLiteral("Nothing is being recorded")));
    Boxes.clear();

    Press(496, 200); // before recording: not in the take
    Release(496, 200);
    record->trigger();
    EXPECT_TRUE(Take->Recording());
    Press(600, 100);
    Release(600, 100);

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Work.path()));
    save->trigger();
    QDir::setCurrent(previous);
    const QStringList files = QDir(Work.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Aerolyre_\\d{8}_\\d{6}\\.mid$"))
                    .match(files.first())
                    .hasMatch())
        << files.first().toStdString();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text,
              QStringLiteral("MIDI File:  ") + files.first() + QStringLiteral("  was saved."));

    const std::string take = Contents(Work.filePath(files.first()).toStdString());
    EXPECT_EQ(take.substr(0, 4), "MThd");
    EXPECT_TRUE(Holds(take, {0x90, 0x48, 0x7F}));
    EXPECT_TRUE(Holds(take, {0x80, 0x48, 0x00}));
    // The press before Record is not in it, only the state it left: the output's state
    // (the program, and the last expression, 63) comes first, then the recorded press (95).
    const auto at = [&take](std::initializer_list<unsigned char> run) {
        return take.find(std::string(run.begin(), run.end()));
    };
    EXPECT_EQ(take.find(std::string{'\x90', '\x48', '\x7F'}, at({0x90, 0x48, 0x7F}) + 1),
              std::string::npos);
    EXPECT_LT(at({0xC0, 0x4F}), at({0xB0, 0x0B, 0x3F}));
    EXPECT_LT(at({0xB0, 0x0B, 0x3F}), at({0xB0, 0x0B, 0x5F}));
    EXPECT_LT(at({0xB0, 0x0B, 0x5F}), take.size());
}

TEST_F(TakeRecorderTest, FailuresNameTheFileAndTheSystemsReason) {
    Take->SetRecording(true, {});
    const std::string missing = Work.filePath(QStringLiteral("no/such/dir/take.mid")).toStdString();
    try {
        Take->SaveTake(missing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot save the take as " + missing),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }

    // Recording into a folder that does not exist: the failure stands for whoever shows it.
    Take->RecordInto(Work.filePath(QStringLiteral("gone/take")).toStdString());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Take->Failure().count == 1; }, 5000));
    EXPECT_EQ(Take->Failure().text,
              "Cannot record into " + Work.filePath(QStringLiteral("gone/take.mid")).toStdString() +
                  ": No such file or directory");
    // A take that writes again has no failure standing.
    Take->RecordInto(Work.filePath(QStringLiteral("take")).toStdString());
    EXPECT_TRUE(Take->Failure().text.empty());
}

} // namespace

} // namespace aerolyre
