// The settings file as the program keeps it: read at start under the command line, written a
// moment after the player's changes (together, whole, only when something changed), a file
// that did not read kept beside it, files that cannot be read or written, and the player's
// presets.
#include "Program.h"

#include "app/CommandLine.h"
#include "app/SettingsStore.h"
#include "options/SettingsText.h"
#include "tuning/ShippedTunings.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell the two apart checks that the file exists first.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Makes the parent folders first, since the fixture only names its folder and does not create it.
// The stream is a temporary that closes at the end of its statement, so the text is in the file on
// return.
void WriteFile(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own temporary folder and one option table whose warnings land in Said. A
// test drives a store over these paths as the window would: Load, then SettingsChanged with the
// state the window starts in, then SettingsChanged for each change, and at last Flush, a wait or
// the store's end. The first SettingsChanged only sets what later ones are compared with. Calling
// NewStore again in a test plays another start of the program, or a second program on the same
// file.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() {
        OptionChecks checks = ProgramOptionChecks();
        // The callback holds this fixture's address. Table is declared after Said and so is
        // destroyed before it.
        checks.warn = [this](const std::string& line) { Said.push_back(line); };
        Table = std::make_unique<OptionTable>(std::move(checks));
    }

    std::unique_ptr<SettingsStore> NewStore() {
        return std::make_unique<SettingsStore>(*Table, File, Presets);
    }
    /// Waits until a change is due to be written.
    static void WaitForTheWrite() {
        // The 150 ms are slack on top of the store's own delay. Unlike a plain sleep, qWait keeps
        // Qt's event loop running meanwhile.
        QTest::qWait(static_cast<int>(SettingsStore::WriteDelay.count()) + 150);
    }
    // Reads the file over fresh defaults, so a setting it does not state shows its default. A
    // complaint from the reader fails the test, which makes each call a check that the store wrote
    // a file that reads wholly.
    StartOptions FromFile() const {
        StartOptions options;
        EXPECT_EQ(ReadSettingsText(Table->Rows(), File, ReadAll(File), options),
                  std::vector<std::string>{});
        return options;
    }

    // Must stay the first member: Folder is initialised from it, and File and Presets from Folder,
    // in the order of declaration.
    QTemporaryDir Dir;
    const std::string Folder = Dir.filePath("config/aerolyre").toStdString();
    const std::string File = Folder + "/aerolyre.conf";
    const std::string Presets = Folder + "/presets";
    std::vector<std::string> Said;
    std::unique_ptr<OptionTable> Table;
};

TEST_F(SettingsStoreTest, AStartThatChangesNothingWritesNoFile) {
    auto store = NewStore();
    const StartOptions start = store->Load();
    EXPECT_EQ(KeptSettings(Table->Rows(), start), KeptSettings(Table->Rows(), {}));
    StartOptions now = start;
    // The port now differs from what was loaded, but the first call below takes it as the starting
    // state, so it is no change to write.
    now.port = "Default Midi Port";
    store->SettingsChanged(now, {}); // how the window starts
    store->SettingsChanged(now, {});
    WaitForTheWrite();
    // Ends the store before looking, so that neither the delay nor the destructor may have written
    // anything.
    store.reset();
    EXPECT_FALSE(fs::exists(Folder));
    EXPECT_EQ(Said, std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, ChangesOfAMomentAreWrittenTogetherAndOnlyWhenTheyChangeSomething) {
    auto store = NewStore();
    StartOptions now = store->Load();
    store->SettingsChanged(now, {});
    now.voice = 41;
    store->SettingsChanged(now, {});
    now.snapPercent = 50;
    store->SettingsChanged(now, "snap");
    EXPECT_FALSE(fs::exists(File)) << "written at once";
    WaitForTheWrite();
    ASSERT_TRUE(fs::exists(File));
    EXPECT_EQ(FromFile().voice, 41);
    EXPECT_EQ(FromFile().snapPercent, 50);
    // A change and its undoing within the moment write nothing: the file stays the one written.
    const auto written = fs::status(File).permissions();
    struct stat before {};
    // The inode number shows a replacement that the content cannot: a new file renamed into place
    // would hold the same bytes under another number.
    ASSERT_EQ(::stat(File.c_str(), &before), 0);
    now.voice = 42;
    store->SettingsChanged(now, {});
    now.voice = 41;
    store->SettingsChanged(now, {});
    WaitForTheWrite();
    struct stat after {};
    ASSERT_EQ(::stat(File.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written again with nothing changed";
    EXPECT_EQ(fs::status(File).permissions(), written);
    // What is due when the window closes is written at once.
    now.voice = 43;
    store->SettingsChanged(now, {});
    // No wait comes before the check, so the voice can only have reached the file through Flush.
    store->Flush();
    EXPECT_EQ(FromFile().voice, 43);
    EXPECT_EQ(Said, std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, AFileThatDidNotReadWhollyIsKeptBesideItBeforeItIsWrittenOver) {
    // One good line, one unknown name and one line of control bytes: the good one still counts,
    // and the other two are reported with their line numbers, 2 and 3.
    const std::string original = "voice=41\nbogus=1\n\x01\x02\n";
    WriteFile(File, original);
    // Takes the first name for a kept file, so the copy made further down has to go to .broken.1
    // and leave this one as it is.
    WriteFile(File + ".broken", "an older one");
    auto store = NewStore();
    StartOptions now = store->Load();
    EXPECT_EQ(now.voice, 41);
    EXPECT_EQ(Said, (std::vector<std::string>{File + ":2: unknown setting \"bogus\"",
                                              File + ":3: bytes that are no text"}));
    store->SettingsChanged(now, {});
    store.reset(); // nothing changed: the file stays as the player wrote it
    EXPECT_EQ(ReadAll(File), original);

    Said.clear();
    store = NewStore();
    now = store->Load();
    store->SettingsChanged(now, {});
    now.range = 24;
    store->SettingsChanged(now, {});
    store->Flush();
    EXPECT_EQ(ReadAll(File + ".broken"), "an older one");
    EXPECT_EQ(ReadAll(File + ".broken.1"), original);
    EXPECT_EQ(Said.back(), File + " did not read wholly: it is kept as " + File + ".broken.1");
    // The voice was never changed here: it comes from the one line that did read, and is carried
    // into the new file beside the changed range.
    EXPECT_EQ(FromFile().voice, 41);
    EXPECT_EQ(FromFile().range, 24);
    // Once written over, it is kept no more.
    now.range = 12;
    // By now the file is the one this store wrote, so a second write has nothing to set aside.
    store->SettingsChanged(now, {});
    store->Flush();
    EXPECT_FALSE(fs::exists(File + ".broken.2"));
}

// Another program wrote the file meanwhile: the one that did not read is gone already, and
// what is there now read wholly.
TEST_F(SettingsStoreTest, AFileWrittenMeanwhileIsNotKeptAsBroken) {
    WriteFile(File, "bogus=1\n");
    auto store = NewStore();
    StartOptions now = store->Load();
    store->SettingsChanged(now, {});
    WriteFile(File + ".new", "voice=7\n");
    // The rename swaps in a whole other file under the same name after the store has loaded the
    // old one.
    fs::rename(File + ".new", File);
    now.voice = 9;
    store->SettingsChanged(now, {});
    store->Flush();
    EXPECT_FALSE(fs::exists(File + ".broken"));
    EXPECT_EQ(FromFile().voice, 9);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsOneLineAndTheDefaults) {
    // Ten times the 1 MiB limit that the expected line names.
    const std::string huge(10 * 1024 * 1024, 'x');
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
        bool keptAsBroken; // else neither read nor written over
    } cases[] = {
        {"a folder", [](const std::string& f) { fs::create_directories(f); }, ": Is a directory",
         false},
        {"a pipe (never waited on)",
         [](const std::string& f) {
             fs::create_directories(fs::path(f).parent_path());
             // Nothing ever writes to this pipe, so a reader that waited for a writer would hang
             // the test. A failed ASSERT leaves only this lambda, not the test.
             ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
         },
         ": not a regular file", false},
        {"a 10 MB file", [&huge](const std::string& f) { WriteFile(f, huge); },
         ": larger than 1 MiB: not read", true},
        {"a file without read permission",
         [](const std::string& f) {
             WriteFile(f, "voice=41\n");
             fs::permissions(f, fs::perms::none);
         },
         ": Permission denied", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a file without read permission" && ::geteuid() == 0) {
            // Root reads it whatever its permissions: the case cannot be made here.
            continue;
        }
        // Clears the last case's file and also any .broken beside it, so that each case finds that
        // name free.
        fs::remove_all(Folder);
        Said.clear();
        c.make(File);
        auto store = NewStore();
        StartOptions now = store->Load();
        EXPECT_EQ(KeptSettings(Table->Rows(), now), KeptSettings(Table->Rows(), {}));
        ASSERT_EQ(Said.size(), 1u);
        // Finding the text at position 0 means the line starts with it; what follows is left open
        // but for the phrase checked next.
        EXPECT_EQ(Said[0].rfind(File + c.says, 0), 0u) << Said[0];
        EXPECT_NE(Said[0].find("playing with the defaults"), std::string::npos) << Said[0];
        store->SettingsChanged(now, {});
        now.voice = 41;
        store->SettingsChanged(now, {});
        store->Flush();
        if (c.keptAsBroken) {
            EXPECT_EQ(fs::file_size(File + ".broken"), huge.size());
            EXPECT_EQ(FromFile().voice, 41);
        } else {
            EXPECT_NE(fs::symlink_status(File).type(), fs::file_type::regular) << "written over";
            EXPECT_EQ(Said.size(), 1u) << Said.back();
        }
    }
}

TEST_F(SettingsStoreTest, AWriteThatFailsIsSaidOnceAndPlayGoesOn) {
    // The folder is a link to nowhere: there is no file to read, and the folder cannot be
    // made, for root too.
    fs::create_directories(fs::path(Folder).parent_path());
    fs::create_directory_symlink(Dir.filePath("nowhere/at/all").toStdString(), Folder);
    auto store = NewStore();
    StartOptions now = store->Load();
    // A missing file is no error: only the failed writes below may say something.
    ASSERT_EQ(Said, std::vector<std::string>{});
    store->SettingsChanged(now, {});
    // Three different voices, so that each Flush has a change to write and fails anew, yet one
    // line is said in all.
    for (const int voice : {41, 42, 43}) {
        now.voice = voice;
        store->SettingsChanged(now, {});
        store->Flush();
    }
    ASSERT_EQ(Said.size(), 1u);
    EXPECT_EQ(Said[0].rfind("cannot keep the settings in " + File + ": ", 0), 0u) << Said[0];
}

// Both load before either writes, so the second knows nothing of voice 11. Its file replaces the
// first one's whole, and the two changes are not merged.
TEST_F(SettingsStoreTest, TwoProgramsWritingOneFileLeaveTheLastOnesWhole) {
    auto first = NewStore();
    auto second = NewStore();
    StartOptions a = first->Load();
    StartOptions b = second->Load();
    first->SettingsChanged(a, {});
    second->SettingsChanged(b, {});
    a.voice = 11;
    b.range = 12;
    first->SettingsChanged(a, {});
    second->SettingsChanged(b, {});
    first->Flush();
    second->Flush();
    EXPECT_EQ(ReadAll(File), SettingsFileText(Table->Rows(), b));
    // A temporary file left behind by either write would show up here as a second entry.
    for (const auto& entry : fs::directory_iterator(Folder)) {
        EXPECT_EQ(entry.path().filename(), "aerolyre.conf") << "a file left half way";
    }
}

// The command line over the settings file: what it gives is used for its run, and not written
// back unless the player changes it; --no-settings reads nothing and writes nothing.
TEST_F(SettingsStoreTest, TheCommandLineHoldsForItsRunOnly) {
    WriteFile(File, "voice=41\nsnap=25\nscale=D-dorian\n");
    auto store = NewStore();
    // Captures the store variable by reference, so after a new store is assigned further down the
    // same lambda loads through that one. The program's name goes in front because the parser
    // expects it as the first argument.
    const auto parse = [this, &store](QStringList arguments) {
        arguments.prepend(QStringLiteral("aerolyre"));
        return ParseCommandLine(*Table, arguments, [&store](bool noSettings) {
            return noSettings ? StartOptions{} : store->Load();
        });
    };
    const std::string tuning = ShippedTunings().front().file;
    const CommandLine line =
        parse({"--voice", "7", "--mpe", "--tuning", QString::fromStdString(tuning)});
    ASSERT_FALSE(line.exits) << line.error;
    EXPECT_EQ(line.options.voice, 7);
    EXPECT_EQ(line.options.snapPercent, 25);
    EXPECT_TRUE(line.options.mpe);
    // The file's scale gives way to the tuning given.
    EXPECT_EQ(line.options.scale.Name(), "C-chromatic");
    EXPECT_EQ(line.warnings, "aerolyre: scale=D-dorian gives way to --tuning: a tuning shows its "
                             "own degrees, so the scale must stay chromatic\n");
    // In alphabetical order, not in the order given on the command line.
    EXPECT_EQ(line.given, (std::vector<std::string>{"mpe", "tuning", "voice"}));
    StartOptions now = line.options;
    // Voice 7, MPE and the tuning enter as the starting state here. Only the range differs
    // afterwards, so the write takes the range from the player and leaves the rest as the file had
    // it.
    store->SettingsChanged(now, {});
    now.range = 24;
    store->SettingsChanged(now, {});
    store->Flush();
    const StartOptions kept = FromFile();
    EXPECT_EQ(kept.voice, 41);
    EXPECT_EQ(kept.range, 24);
    EXPECT_FALSE(kept.mpe);
    EXPECT_FALSE(kept.tuning);
    EXPECT_EQ(kept.scale.Name(), "D-dorian");

    const std::string before = ReadAll(File);
    // The unknown setting is a tripwire: reading the file would put a line into Said.
    WriteFile(File, before + "bogus=1\n");
    store = NewStore();
    Said.clear();
    const CommandLine none = parse({"--no-settings", "--snap", "10"});
    ASSERT_FALSE(none.exits) << none.error;
    EXPECT_EQ(none.options.voice, VoiceLimits.initial);
    EXPECT_EQ(none.options.snapPercent, 10);
    EXPECT_EQ(Said, std::vector<std::string>{}) << "the file was read";
    now = none.options;
    store->SettingsChanged(now, {});
    now.voice = 99;
    store->SettingsChanged(now, {});
    store->Flush();
    EXPECT_EQ(ReadAll(File), before + "bogus=1\n");
}

TEST_F(SettingsStoreTest, PresetsAreSavedUnderThePlayersNamesAndDeleted) {
    auto store = NewStore();
    StartOptions options;
    options.voice = 81;
    options.bendRange = 2;
    // The colon, the space and the non-ASCII sign go into the file name as they are.
    store->SavePreset("Lead: ±2", options);
    const std::string file = Presets + "/Lead: ±2.conf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadAll(file), SettingsFileText(Table->Rows(), options));
    // Found by its name in any case, before one that ships.
    const std::optional<Preset> found = FindPreset(ListPresets(Presets, {}), "LEAD: ±2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, file);
    EXPECT_TRUE(found->own);

    const struct {
        std::string name;
        const char* says;
    } refused[] = {
        {"", "The preset is not saved: a preset needs a name."},
        {"../escape", "The preset is not saved: a preset's name cannot hold a \"/\"."},
        {".hidden", "The preset is not saved: a preset's name cannot start with \".\"."},
    };
    for (const auto& c : refused) {
        // Caught by hand instead of with EXPECT_THROW because the wording is compared too.
        // ADD_FAILURE does not throw, so the loop goes on to the next name.
        try {
            store->SavePreset(c.name, options);
            ADD_FAILURE() << c.name << " was saved";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.says);
        }
    }
    EXPECT_THROW(store->DeletePreset("General MIDI"), std::runtime_error); // ships: stays
    // Deleting ignores case as finding does; the same name fails below because the preset is gone.
    store->DeletePreset("lead: ±2");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_THROW(store->DeletePreset("Lead: ±2"), std::runtime_error);
    // A folder that cannot be made: the reason comes back.
    WriteFile(Presets + "x", "");
    // The parent is a regular file, so no folder can be made inside it, whatever rights the test
    // runs with.
    SettingsStore blocked(*Table, File, Presets + "x/inner");
    EXPECT_THROW(blocked.SavePreset("Lead", options), std::runtime_error);
}

} // namespace

} // namespace aerolyre
