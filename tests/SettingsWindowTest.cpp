// The window with settings: the settings row started from options sends its first settings
// once with their values, the window tells what the player changes, and the Options menu's
// presets load in one settings sequence, save what plays and delete the player's own.
#include "Program.h"
#include "support/FormFixture.h"
#include "support/ScopedEnv.h"

#include "app/SettingsStore.h"
#include "options/SettingsText.h"
#include "ui/HandlerBoundary.h"
#include "ui/OptionsButton.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;

// What the window tells, kept.
struct ToldSettings : SettingsControl {
    struct Told {
        StartOptions now;
        std::string chosen;
    };
    void SettingsChanged(const StartOptions& now, const std::string& chosen) override {
        told.push_back({now, chosen});
    }
    void SavePreset(const std::string& name, const StartOptions& options) override {
        saved.emplace_back(name, options);
    }
    void DeletePreset(const std::string& name) override { deleted.push_back(name); }

    std::vector<Told> told;
    std::vector<std::pair<std::string, StartOptions>> saved;
    std::vector<std::string> deleted;
};

class SettingsWindowTest : public FormFixture {
protected:
    void ConfigureService() override { Service.DeviceNames = {"Synth A", "Port B"}; }

    void Start(const StartOptions& options, SettingsControl* settings = nullptr) {
        Form.reset();
        Forget();
        Form = std::make_unique<TFormMain>(Service, Checked, options, nullptr, nullptr, settings);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    QAction* Entry(const char* text) const {
        QAction* action = FindAction(Form->BtnOptions->Menu(), QString::fromUtf8(text));
        EXPECT_NE(action, nullptr) << text;
        return action;
    }
    std::string PresetFile(const std::string& text) const {
        const std::string file = Folder.filePath("preset.conf").toStdString();
        std::ofstream(file) << text;
        return file;
    }
    std::vector<std::string> Opened() const {
        std::vector<std::string> opened;
        for (const std::string& line : Service.Log) {
            if (line.rfind("open ", 0) == 0) {
                opened.push_back(line.substr(0, line.find(' ', 5)));
            }
        }
        return opened;
    }

    QTemporaryDir Folder;
    // The player's presets in a folder of this test's own.
    ScopedEnv Config{"XDG_CONFIG_HOME", Folder.filePath("config").toStdString()};
    const OptionTable Checked{ProgramOptionChecks()};
};

// The settings row given: the boxes hold the values before the first settings go out, which
// go out once; the note is kept within the range's bounds as a typed one.
TEST_F(SettingsWindowTest, TheStartsSettingsRowGoesOutOnceWithItsValues) {
    const struct {
        int note, voice, range, channel;
        bool noDraw;
        int shownNote;
    } cases[] = {
        {60, 41, 24, 3, true, 60},
        {100, 1, 72, 16, false, 82}, // 118 - 36
        {21, 128, 6, 1, false, 21},
        {21, 80, 36, 1, false, 33}, // 18 + 15
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        StartOptions options;
        options.note = c.note;
        options.voice = c.voice;
        options.range = c.range;
        options.channel = c.channel;
        options.noDraw = c.noDraw;
        Start(options);
        EXPECT_EQ(Sent(), Settings(c.channel - 1, c.voice - 1, c.range / 2));
        EXPECT_EQ(Form->SpnNote->value(), c.shownNote);
        EXPECT_EQ(Form->SpnVoice->value(), c.voice);
        EXPECT_EQ(Form->SpnRange->value(), c.range);
        EXPECT_EQ(Form->SpnCH->value(), c.channel);
        EXPECT_EQ(Form->CBDraw->isChecked(), !c.noDraw);
        // Each box keeps its limits and steps, from the core.
        EXPECT_EQ(Form->SpnNote->minimum(), 21);
        EXPECT_EQ(Form->SpnNote->maximum(), 118);
        EXPECT_EQ(Form->SpnRange->singleStep(), 2);
        EXPECT_EQ(Form->SpnVoice->maximum(), 128);
        EXPECT_EQ(Form->SpnCH->maximum(), 16);
    }
}

TEST_F(SettingsWindowTest, TheWindowTellsWhatThePlayerChanged) {
    ToldSettings settings;
    Start({}, &settings);
    ASSERT_FALSE(settings.told.empty());
    EXPECT_EQ(settings.told.back().chosen, "");
    EXPECT_EQ(settings.told.back().now.voice, 80);
    EXPECT_EQ(settings.told.back().now.port, "Default Midi Port");

    Enter(Form->SpnVoice, 41);
    EXPECT_EQ(settings.told.back().now.voice, 41);
    // Typed beyond the box's limits, a value waits for the box to correct it.
    TypeOver(Form->SpnVoice, QStringLiteral("200"));
    for (const ToldSettings::Told& told : settings.told) {
        EXPECT_LE(told.now.voice, 128);
    }
    Form->EditVoice->setFocus();
    EXPECT_EQ(settings.told.back().now.voice, 128);
    // An odd range plays as the even one below it, and is told so.
    Enter(Form->SpnRange, 37);
    EXPECT_EQ(settings.told.back().now.range, 36);

    QTest::mouseClick(Form->CBDraw, Qt::LeftButton);
    EXPECT_TRUE(settings.told.back().now.noDraw);
    Form->CmbMidiDevice->setCurrentIndex(2);
    Form->CmbMidiDeviceClick(Form->CmbMidiDevice);
    EXPECT_EQ(settings.told.back().chosen, PortOption);
    EXPECT_EQ(settings.told.back().now.port, "Port B");
    Entry("MPE")->trigger();
    EXPECT_EQ(settings.told.back().chosen, "mpe");
    EXPECT_TRUE(settings.told.back().now.mpe);
    EXPECT_EQ(settings.told.back().now.voice, 128);
}

// A port the options name that is not there: the default port, and the status line says so.
TEST_F(SettingsWindowTest, APortThatIsNotThereLeavesTheDefaultPortAndSaysSo) {
    StartOptions options;
    options.port = "Gone Synth";
    Start(options);
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 0);
    EXPECT_EQ(StatusText(), "Gone Synth is not there: playing the built-in synth");
    EXPECT_EQ(Sent(), Settings(0, 79, 18));
}

// A preset from the menu sets what it names and sends the settings once: the settings row,
// the device, the options.
TEST_F(SettingsWindowTest, APresetLoadsInOneSettingsSequence) {
    ToldSettings settings;
    Start({}, &settings);
    Enter(Form->SpnNote, 60);
    Forget();
    const std::string file =
        PresetFile("voice=41\nrange=24\nchannel=3\nno-draw=true\nbend-range=12\n");
    Form->BtnOptions->FileChosen(Entry("Open file…"), file);
    EXPECT_EQ(Sent(), Settings(2, 40, 12));
    EXPECT_EQ(Form->SpnNote->value(), 60) << "the preset does not name the note";
    EXPECT_EQ(Form->SpnVoice->value(), 41);
    EXPECT_EQ(Form->SpnRange->value(), 24);
    EXPECT_EQ(Form->SpnCH->value(), 3);
    EXPECT_FALSE(Form->CBDraw->isChecked());
    EXPECT_EQ(Form->BtnOptions->Options().bendRange, 12);
    EXPECT_EQ(Form->EditVoice->text(), "Violin");
    EXPECT_EQ(settings.told.back().chosen, PresetOption);
    EXPECT_EQ(settings.told.back().now.voice, 41);

    // A port it names opens, and the settings go out once, on it.
    Forget();
    Form->BtnOptions->FileChosen(Entry("Open file…"), PresetFile("port=port b\nvoice=2\n"));
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 2);
    EXPECT_EQ(Opened(), std::vector<std::string>{"open 1"});
    EXPECT_EQ(Sent(), Settings(2, 1, 12));
    // Named as it is, the port in use stays, though an earlier name holds it.
    Service.DeviceNames = {"Port BB", "Port B"};
    Form->EnumMidiOut();
    Form->CmbMidiDevice->setCurrentIndex(2);
    Forget();
    Form->BtnOptions->FileChosen(Entry("Open file…"), PresetFile("port=Port B\nvoice=3\n"));
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 2);
    EXPECT_EQ(Opened(), std::vector<std::string>{});
    EXPECT_EQ(Sent(), Settings(2, 2, 12));
    // One that is not there: back to the default port, said on the status line.
    Forget();
    Form->BtnOptions->FileChosen(Entry("Open file…"), PresetFile("port=Gone Synth\n"));
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 0);
    EXPECT_EQ(StatusText(), "Gone Synth is not there: playing the built-in synth");
    EXPECT_EQ(Sent(), Settings(2, 2, 12));

    // One that ships, from the menu; a file that does not read at all is a message box.
    Forget();
    Entry("Synth bending 2")->trigger();
    EXPECT_EQ(Sent(), Settings(2, 2, 2));
    Boxes.clear();
    RunHandler(
        [this] { Form->BtnOptions->FileChosen(Entry("Open file…"), Folder.path().toStdString()); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text.toStdString(), Folder.path().toStdString() + ": Is a directory");
}

TEST_F(SettingsWindowTest, SaveAsSavesWhatPlaysAndTheMenuOffersItUntilDeleted) {
    SettingsStore store(Checked, Folder.filePath("config/aerolyre/aerolyre.conf").toStdString(),
                        Folder.filePath("config/aerolyre/presets").toStdString());
    Start({}, &store);
    Enter(Form->SpnVoice, 41);
    Entry("MPE")->trigger();
    Form->BtnOptions->SavePresetAs("My MPE");
    QCoreApplication::processEvents(); // the menu is made again
    QAction* mine = Entry("My MPE");
    ASSERT_NE(mine, nullptr);
    // Back to the start, then the preset: voice and MPE come back.
    Enter(Form->SpnVoice, 80);
    Entry("MPE")->trigger();
    Entry("My MPE")->trigger();
    EXPECT_EQ(Form->SpnVoice->value(), 41);
    EXPECT_TRUE(Form->BtnOptions->Options().mpe);

    // A name that cannot be a file's is refused with the reason, and nothing is saved.
    for (const char* name : {"a/b", ".x", ""}) {
        EXPECT_THROW(Form->BtnOptions->SavePresetAs(name), std::runtime_error) << name;
    }
    EXPECT_EQ(fs::directory_iterator(Folder.filePath("config/aerolyre/presets").toStdString())
                  ->path()
                  .filename(),
              "My MPE.conf");
    Form->BtnOptions->DeletePreset("my mpe");
    QCoreApplication::processEvents();
    EXPECT_EQ(FindAction(Form->BtnOptions->Menu(), QStringLiteral("My MPE")), nullptr);
}

} // namespace

} // namespace aerolyre
