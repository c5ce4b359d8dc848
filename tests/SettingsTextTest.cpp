// The settings file's text: the INI form read line by line and written as QSettings writes it
// (each read back by the other), every remembered option of the table written and read back
// equal, the lines that do not read said by line and skipped, what the file keeps while the
// window plays, and the presets' names and places.
#include "Program.h"

#include "base/PlainText.h"
#include "devices/synth/SoundFontLocator.h"
#include "midi/DeviceNames.h"
#include "options/IniText.h"
#include "options/Presets.h"
#include "options/RememberedSettings.h"
#include "options/SettingsText.h"
#include "tuning/ShippedTunings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace aerolyre {

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Built on the first call and kept until the program ends, so the rows and references handed out
// by these helpers stay valid across tests.
const OptionTable& Table() {
    static const OptionTable table(ProgramOptionChecks());
    return table;
}

const OptionRow& RowNamed(const std::string& name) {
    for (const OptionRow& row : Table().Rows()) {
        if (row.name == name) {
            return row;
        }
    }
    // A misspelt name in a test ends here as an exception, which GoogleTest reports as a failure
    // of that test, instead of going on with a wrong row.
    throw std::logic_error("no option " + name);
}

// Binary mode keeps the bytes as given, so a CRLF or a control character in a test reaches the
// reader unchanged. The stream is a temporary that closes at the end of the statement, so the file
// is complete when this returns.
void WriteFile(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What QSettings reads of a file: each key's value as text.
Settings ReadByQSettings(const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    Settings read;
    for (const QString& key : settings.allKeys()) {
        // A value that QSettings took for a list of several strings has no text form and gives an
        // empty string here, so a comma written without quotes shows up as a difference.
        read.emplace_back(key.toStdString(), settings.value(key).toString().toStdString());
    }
    // Sorted by key, then value, because the callers compare whole lists and the order of lines in
    // the file is not what they test.
    std::sort(read.begin(), read.end());
    return read;
}

Settings ReadByUs(std::string_view text) {
    const IniText ini = ReadIni(text);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list of problems.
    EXPECT_TRUE(ini.problems.empty())
        << ini.problems.front().line << ": " << ini.problems.front().reason;
    Settings read;
    for (const IniEntry& entry : ini.entries) {
        read.emplace_back(entry.key, entry.value);
    }
    std::sort(read.begin(), read.end());
    return read;
}

// Values that need QSettings' quotes and escapes, each the value of its own key.
Settings AwkwardValues() {
    // Some literals are split in two because a hex escape takes in the hex digits that follow it:
    // "\x01a" would be the one character 0x1A, not 0x01 and an "a". The text \x41 with its
    // backslash must come back as those four characters, not as "A".
    const char* values[] = {"",
                            " lead",
                            "trail ",
                            "a,b",
                            "a;b",
                            "a=b",
                            "\"q\"",
                            "back\\ss",
                            "tab\there",
                            "new\nline",
                            "\x01"
                            "a",
                            "\x1f"
                            "9",
                            "@home",
                            "@",
                            "@@",
                            "Ä é 🎹",
                            "#x",
                            "[x]",
                            "a\x7f"
                            "b",
                            "1.5",
                            "C:\\x\\y",
                            "\\x41",
                            "; no",
                            "\"",
                            "a \"b\" c"};
    Settings settings;
    int i = 0;
    for (const char* value : values) {
        // Counting from 10 keeps the keys at two digits, so that sorting them as text keeps the
        // order of the list: the first value is k10, the second k11.
        settings.emplace_back("k" + std::to_string(10 + i++), value);
    }
    return settings;
}

TEST(IniText, WhatWeWriteQSettingsReadsAndWhatQSettingsWritesWeRead) {
    QTemporaryDir dir;
    const Settings values = AwkwardValues();
    const std::string ours = dir.filePath("ours.conf").toStdString();
    WriteFile(ours, WriteIni(values));
    // Both directions are compared with this one sorted copy, since the two readers return their
    // lists sorted.
    Settings sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ReadByQSettings(QString::fromStdString(ours)), sorted);
    const QString theirs = dir.filePath("theirs.conf");
    {
        // QSettings may hold its changes in memory until it is destroyed, so the block must end
        // before the file is opened for reading below.
        QSettings settings(theirs, QSettings::IniFormat);
        for (const auto& [key, value] : values) {
            // Stored as a string, so "1.5" is written as text and a leading "@" has to be escaped
            // by QSettings itself.
            settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
        }
    }
    std::ifstream in(theirs.toStdString(), std::ios::binary);
    // The braces make this a variable; with parentheses it could be parsed as a function
    // declaration. The empty {} is the iterator that marks the end of the stream.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(ReadByUs(text), sorted) << text;
}

// A file written by hand: no section, [General] in any case, comments, spaces, a CRLF, a byte
// order mark; keys of other sections are theirs, as QSettings names them.
TEST(IniText, AFileWrittenByHandReadsAsQSettingsReadsIt) {
    // The byte order mark must not become part of the key "snap", nor the carriage return part of
    // its "50". [general] adds nothing to a key, while [%General] is a real section of that name,
    // hence "range" but "General/note".
    const std::string text = "\xEF\xBB\xBFsnap = 50\r\n"
                             "; a comment\n"
                             "# another\n"
                             "\n"
                             "  voice=41 ; trailing comment\n"
                             "[general]\n"
                             "range=\"24\"\n"
                             "[%General]\n"
                             "note=60\n"
                             "[Other]\n"
                             "channel=3\n";
    QTemporaryDir dir;
    const QString file = dir.filePath("hand.conf");
    WriteFile(file.toStdString(), text);
    // Listed in the order the readers sort to, by byte value, where capitals come before small
    // letters.
    const Settings expected{{"General/note", "60"},
                            {"Other/channel", "3"},
                            {"range", "24"},
                            {"snap", "50"},
                            {"voice", "41"}};
    EXPECT_EQ(ReadByUs(text), expected);
    // QSettings takes a "#" line with "=" for a key; ours is a comment.
    Settings theirs = ReadByQSettings(file);
    EXPECT_EQ(theirs, expected);
}

TEST(IniText, LinesThatDoNotReadAreSaidByNumber) {
    const struct {
        // A std::string and not a const char*, because one case holds a NUL, which would cut a C
        // string short. That case gives its length: "note=" is 5 bytes, then "6", the NUL and "0"
        // make 8.
        std::string line;
        std::string reason;
    } cases[] = {
        {"\xFF\xFE", "bytes that are no text"},
        {"voice=\xC3\x28", "bytes that are no text"},
        {std::string("note=6\0"
                     "0",
                     8),
         "bytes that are no text"},
        {"note=\xC0\x80", "bytes that are no text"},     // an overlong NUL
        {"note=\xED\xA0\x80", "bytes that are no text"}, // a UTF-16 half
        {"noequals", "no \"=\" between a key and its value"},
        {"=5", "no key before \"=\""},
        {"port=a, b", "a list of values"},
        {"port=\"open", "a double quote that is not closed"},
        {"port=\"a\" b", "text after the closing double quote"},
        {"port=a\"b", "a double quote inside the value"},
        {"port=a\\", "at the end of the line"},
        {"port=\\q", "the escape \"\\q\" does not read"},
        {"port=\\xd800", "an escaped half of a UTF-16 pair"},
        {"port=\\x110000", "beyond Unicode"},
        {"port=@Invalid()", "a typed value of Qt's (@Invalid)"},
        {"[Broken", "a section's name without its \"]\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const IniText ini = ReadIni("snap=1\n" + c.line + "\nmpe=true\n");
        // Stops the test if the count is wrong, since the next checks index the first problem.
        ASSERT_EQ(ini.problems.size(), 1u);
        EXPECT_EQ(ini.problems[0].line, 2);
        // The cases hold only a telling part of the reason, so the wording around it may change
        // without touching this test.
        EXPECT_NE(ini.problems[0].reason.find(c.reason), std::string::npos)
            << ini.problems[0].reason;
        // The lines around it read.
        ASSERT_GE(ini.entries.size(), 2u);
        EXPECT_EQ(ini.entries.front().key, "snap");
        // Only the line is compared and not the key, so the test leaves open which section "mpe"
        // falls under after the unclosed "[Broken".
        EXPECT_EQ(ini.entries.back().line, 3);
    }
}

// ---- The options as a settings file holds them ----

// Values that some option takes; each remembered option must take one that is not its
// default, so that an option added to the table is written and read back without a new test.
std::vector<std::string> Candidates(const QTemporaryDir& dir) {
    // The mapping file lives in the caller's directory, which must outlast the use of the returned
    // list, because the list holds only the path.
    const std::string kbm = dir.filePath("a432.kbm").toStdString();
    WriteFile(kbm, "! A at 432 Hz\n0\n0\n127\n60\n69\n432.0\n12\n");
    // One list serves options of different kinds: a value that an option refuses is passed over by
    // the test. The quoted name with a comma and a semicolon is there to make the writer quote and
    // escape.
    return {"true",
            "2",
            "7",
            "12",
            "24",
            "48",
            "60",
            "100",
            "250",
            "C-major",
            "cc74",
            "pressure",
            "Synth A, \"the best\"; port 1",
            ShippedTunings().back().file,
            kbm,
            SoundFontLocator::Find()};
}

// With a tuning, so that a keyboard mapping may go with it.
StartOptions WithTuning() {
    StartOptions options;
    // A row's read returns the reason it failed, and empty text when the value was taken.
    EXPECT_EQ(RowNamed("tuning").read(options, ShippedTunings().front().file), "");
    return options;
}

// Takes the options through our writer and reader, then has QSettings read the same text. The
// remembered settings are compared, not the whole StartOptions, so options that are not kept play
// no part.
void ExpectReadBackEqual(const StartOptions& options, const std::string& what) {
    SCOPED_TRACE(what);
    const std::string text = SettingsFileText(Table().Rows(), options);
    // Starts from the defaults, so a changed setting that the writer left out comes back as its
    // default and fails the comparison.
    StartOptions back;
    EXPECT_EQ(ReadSettingsText(Table().Rows(), "settings.conf", text, back),
              std::vector<std::string>{})
        << text;
    EXPECT_EQ(KeptSettings(Table().Rows(), back), KeptSettings(Table().Rows(), options)) << text;
    // QSettings reads the same.
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.conf");
    WriteFile(file.toStdString(), text);
    Settings kept = KeptSettings(Table().Rows(), options);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ReadByQSettings(file), kept) << text;
}

TEST(SettingsText, EveryRememberedOptionIsWrittenAndReadBackEqual) {
    // The last candidate is the path this call finds, so the test stops at once with a clear
    // message instead of failing later at an option.
    ASSERT_FALSE(SoundFontLocator::Find().empty()) << "no GM SoundFont installed";
    QTemporaryDir dir;
    const std::vector<std::string> candidates = Candidates(dir);
    // Gathers the accepted values as the rows go by, for one last round trip with many settings
    // changed together.
    StartOptions all;
    for (const OptionRow& row : Table().Rows()) {
        if (!row.remembered) {
            continue;
        }
        bool covered = false;
        for (const std::string& candidate : candidates) {
            // Fresh defaults for each candidate, so that one value's effect is tested apart from
            // the others.
            StartOptions options;
            // A candidate counts only if the option reads it and ends up with something other than
            // its default. A default that comes back equal would prove nothing, since the reader
            // starts from defaults too.
            if (!ReadKeptValue(row, candidate, options).empty() ||
                KeptValue(row, options) == KeptValue(row, StartOptions{})) {
                continue;
            }
            // A value may be fine in itself but need a partner, as a keyboard mapping needs a
            // tuning. It is then tried once more on options that already have one, and passed over
            // if that conflicts too.
            if (ConflictIn(options)) {
                options = WithTuning();
                if (!ReadKeptValue(row, candidate, options).empty() || ConflictIn(options)) {
                    continue;
                }
            }
            covered = true;
            ExpectReadBackEqual(options, row.name + "=" + candidate);
            // Tried on a copy, so a value that conflicts with those gathered before leaves them
            // untouched. Of two settings that exclude each other, such as a tuning and a scale
            // that is not chromatic, the one whose row comes first stays.
            if (StartOptions more = all;
                ReadKeptValue(row, candidate, more).empty() && ConflictIn(more) == nullptr) {
                all = std::move(more);
            }
        }
        EXPECT_TRUE(covered) << row.name << " takes none of the candidates: give it one";
        // Off again, as a file writes it.
        StartOptions off = all;
        // Only rows that can be switched have this function. Switching off starts from the
        // gathered options, so the text written also holds the other settings.
        if (row.turn) {
            row.turn(off, false);
            ExpectReadBackEqual(off, row.name + " off");
        }
    }
    ExpectReadBackEqual(all, "all of them");
    ExpectReadBackEqual(StartOptions{}, "the defaults");
}

// What runs once is no setting: neither written nor read.
TEST(SettingsText, WhatRunsOnceIsNotKept) {
    std::vector<std::string> keys;
    // The defaults are enough to see which keys are kept: the check further down expects keys such
    // as "port" although nothing was changed.
    for (const auto& [key, value] : KeptSettings(Table().Rows(), StartOptions{})) {
        keys.push_back(key);
    }
    for (const char* once : {"list-ports", "record", "preset", "no-settings"}) {
        EXPECT_EQ(std::count(keys.begin(), keys.end(), once), 0) << once;
    }
    for (const char* kept : {"port", "note", "voice", "range", "channel", "no-draw", "snap",
                             "soundfont", "tuning", "bend-range"}) {
        // Exactly once, so a key written twice fails as well as one left out.
        EXPECT_EQ(std::count(keys.begin(), keys.end(), kept), 1) << kept;
    }
}

// Each line that does not read is said as FILE:LINE: reason and skipped; the rest is used.
TEST(SettingsText, BadLinesAreSaidByLineAndTheRestIsUsed) {
    const std::string junk(200, 'x');
    // The numbers at the right are the lines of the text and must agree with those in the expected
    // messages; a line put in between shifts the ones after it.
    const std::string text = "snap=50\n"                    // 1
                             "bogus=1\n"                    // 2
                             "voice=129\n"                  // 3
                             "voice=41\n"                   // 4
                             "range=37\n"                   // 5
                             "mpe=perhaps\n"                // 6
                             "\x89PNG\x01\x02\n"            // 7
                             "record=take.mid\n"            // 8
                             "tuning=/nonexistent/31.scl\n" // 9
                             "channel=" +
                             junk +
                             "\n"                       // 10
                             "scale=D-dorian\n"         // 11
                             "kbm=/nonexistent/x.kbm\n" // 12
                             "loudness=cc74\n"          // 13
                             "loudness=pressure\n"      // 14
                             "note=60\n";               // 15
    StartOptions options;
    const std::vector<std::string> lines =
        ReadSettingsText(Table().Rows(), "/x/aerolyre.conf", text, options);
    const std::vector<std::string> expected{
        "/x/aerolyre.conf:2: unknown setting \"bogus\"",
        "/x/aerolyre.conf:3: voice takes a whole number from 1 to 128, not \"129\"",
        "/x/aerolyre.conf:5: range takes an even whole number from 6 to 72, not \"37\"",
        "/x/aerolyre.conf:6: mpe takes true or false, not \"perhaps\"",
        "/x/aerolyre.conf:7: bytes that are no text",
        "/x/aerolyre.conf:8: record runs once and is no setting",
        "/x/aerolyre.conf:9: tuning: /nonexistent/31.scl: No such file or directory",
        "/x/aerolyre.conf:10: channel takes a whole number from 1 to 16, not \"" +
            junk.substr(0, QuotedMaxChars - 1) + "…\"",
        "/x/aerolyre.conf:12: kbm: /nonexistent/x.kbm: No such file or directory",
        "/x/aerolyre.conf:13: loudness is set again on line 14, which holds",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(options.snapPercent, 50);
    EXPECT_EQ(options.voice, 41);
    // The odd 37 was refused, so the range is still the one a fresh StartOptions has.
    EXPECT_EQ(options.range, RangeLimits.initial);
    EXPECT_EQ(options.scale.Name(), "D-dorian");
    // Both loudness lines are valid, and the later one wins.
    EXPECT_EQ(options.loudness, LoudnessTarget::Pressure);
    EXPECT_EQ(options.note, 60);
    EXPECT_FALSE(options.mpe);
    EXPECT_FALSE(options.tuning);
}

// A value that would go against another is refused as the Options menu refuses it; a preset
// sets what it names and leaves the rest.
TEST(SettingsText, AValueThatGoesAgainstAnotherIsRefusedAndTheRestLeftAlone) {
    StartOptions options;
    // Set before the text is read, to show that a line is checked against what the options already
    // hold and not only against other lines.
    options.scale = *Scale::Parse("D-dorian");
    options.mpe = true;
    const std::string tuning = ShippedTunings().front().file;
    const std::vector<std::string> lines = ReadSettingsText(
        Table().Rows(), "p.conf", "tuning=" + tuning + "\nbend-range=2\n", options);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "p.conf:1: scale and tuning: a tuning shows its own degrees, so the "
                        "scale must stay chromatic");
    EXPECT_EQ(options.bendRange, 2);
    EXPECT_TRUE(options.mpe);
    EXPECT_EQ(options.scale.Name(), "D-dorian");
    // A junk file says at most so many lines, then how many more there were.
    std::string junk;
    for (int i = 0; i < 100; ++i) {
        junk += "\x01\x02\x03\n";
    }
    const std::vector<std::string> many = ReadSettingsText(Table().Rows(), "j", junk, options);
    // The one line beyond the limit is the summary. With 100 bad lines and 80 left over, the limit
    // is 20, so the "80" below must change if MostLinesReported does.
    ASSERT_EQ(many.size(), MostLinesReported + 1);
    EXPECT_EQ(many.back(), "j: 80 more lines that do not read were skipped");
}

// ---- What the file keeps while the window plays ----

TEST(RememberedSettings, ACommandLinesValueHoldsForItsRunUnlessThePlayerChangesIt) {
    QTemporaryDir dir;
    const std::string kbm = dir.filePath("a432.kbm").toStdString();
    WriteFile(kbm, "0\n0\n127\n60\n69\n432.0\n12\n");
    StartOptions file; // as the settings file has it
    file.voice = 41;
    file.port = "Synth X";
    RememberedSettings kept(Table().Rows(), file);
    // What runs differs from the file in two ways the player did not choose, and neither may reach
    // the kept settings by itself.
    StartOptions now = file; // the window: --mpe given, the port not there
    now.mpe = true;
    now.port = DefaultPortName;
    // The first call shows the starting state, and false means that the kept settings did not
    // change. Later changes are judged against this state, which is why it comes before the steps.
    EXPECT_FALSE(kept.Follow(now, {}));
    EXPECT_FALSE(kept.Follow(now, {})); // nothing changed
    // The steps build on each other, as the running options and the kept ones carry over from one
    // to the next, so their order matters. A step with an empty "chosen" relies on a changed
    // value; one that names an option is kept even if the value is the same as before.
    const struct {
        const char* what;
        std::function<void(StartOptions&)> change;
        const char* chosen;
        std::function<bool(const StartOptions&)> holds;
    } steps[] = {
        {"a voice typed is kept, the command line's MPE not", [](StartOptions& o) { o.voice = 50; },
         "", [](const StartOptions& k) { return k.voice == 50 && !k.mpe && k.port == "Synth X"; }},
        {"MPE chosen in the menu, as it already was, is kept", [](StartOptions&) {}, "mpe",
         [](const StartOptions& k) { return k.mpe; }},
        {"a port not there stays kept while other things change",
         [](StartOptions& o) { o.range = 24; }, "",
         [](const StartOptions& k) { return k.range == 24 && k.port == "Synth X"; }},
        {"the default port chosen is kept", [](StartOptions&) {}, PortOption,
         [](const StartOptions& k) { return k.port == DefaultPortName; }},
        {"a keyboard mapping brings its tuning",
         [&kbm](StartOptions& o) {
             // Only "kbm" is named as chosen in this step, yet the tuning set here must be kept
             // with it, since a kept mapping without its tuning would be a conflict at the next
             // start.
             o.tuning = *ReadTuning(ShippedTunings().front().file).value;
             o.keyboardMapping = *ReadKeyboardMapping(kbm).value;
         },
         "kbm", [](const StartOptions& k) { return k.tuning && k.keyboardMapping; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(now);
        kept.Follow(now, step.chosen);
        EXPECT_TRUE(step.holds(kept.Kept()));
    }
}

TEST(RememberedSettings, APresetLoadedCountsAsChoosingEverySettingButThePort) {
    StartOptions file;
    file.port = "Synth X";
    RememberedSettings kept(Table().Rows(), file);
    StartOptions now; // --snap 50 on the command line, the port not there
    now.snapPercent = 50;
    now.port = DefaultPortName;
    // Makes the 50 part of the starting state, so that it is the preset, and not a changed value,
    // that gets it kept below.
    kept.Follow(now, {});
    now.mpe = true; // the preset
    EXPECT_TRUE(kept.Follow(now, PresetOption));
    EXPECT_TRUE(kept.Kept().mpe);
    EXPECT_EQ(kept.Kept().snapPercent, 50);
    EXPECT_EQ(kept.Kept().port, "Synth X");
}

// ---- Presets ----

TEST(Presets, NamesThatCannotBeAFilesAreRefusedWithWhy) {
    // An empty reason marks a name that is accepted. The 250 bytes leave room for the five of
    // ".conf" within 255, the usual limit for a file name.
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "a preset needs a name"},
        {"a/b", "cannot hold a \"/\""},
        {".hidden", "cannot start with \".\""},
        {"..", "cannot start with \".\""},
        {"tab\there", "control characters"},
        {std::string(251, 'x'), "at most 250 bytes"},
        {"My synth: ±2 (Ä)", ""},
        {std::string(250, 'x'), ""},
    };
    for (const auto& c : cases) {
        const std::string why = PresetNameProblem(c.name);
        // Searching for empty text always succeeds, so for accepted names this line checks
        // nothing; the next one requires that the reason is empty exactly when the case says so.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(why.empty(), std::string(c.why).empty()) << c.name;
    }
    // A slash or the ending .conf, in either case of letters, makes it a file; other text is
    // looked up as a preset's name.
    EXPECT_TRUE(IsPresetFile("./x"));
    EXPECT_TRUE(IsPresetFile("x.CONF"));
    EXPECT_FALSE(IsPresetFile("MPE synth 48"));
}

TEST(Presets, ThePlayersFollowThoseThatShipHideOnesOfTheirNameAndAreFoundFirst) {
    QTemporaryDir dir;
    const std::string shipped = dir.filePath("shipped").toStdString();
    const std::string own = dir.filePath("own").toStdString();
    // QTemporaryDir makes only its own directory, so these two must exist before files can be
    // written into them.
    std::filesystem::create_directories(shipped);
    std::filesystem::create_directories(own);
    WriteFile(shipped + "/bend-12.conf", "name=Synth bending 12\nbend-range=12\n");
    WriteFile(shipped + "/bend-2.conf", "name=Synth bending 2\nbend-range=2\n");
    // Without a "name" line the preset is called after its file, here "gm".
    WriteFile(shipped + "/gm.conf", "; no name\nmpe=false\n");
    WriteFile(own + "/Lead.conf", "voice=81\n");
    // Differs from a shipped name only in its capitals, which is enough to hide that one.
    WriteFile(own + "/synth BENDING 2.conf", "bend-range=3\n");
    WriteFile(own + "/notes.txt", "");
    WriteFile(own + "/.hidden.conf", "");
    std::vector<std::string> names;
    for (const Preset& preset : ListPresets(own, shipped)) {
        names.push_back(preset.name + (preset.own ? "*" : ""));
    }
    // Shipped presets come first, then the player's, each group in order without regard to case:
    // "gm" stands before "Synth", where a plain byte comparison would put the capital first.
    EXPECT_EQ(names,
              (std::vector<std::string>{"gm", "Synth bending 12", "Lead*", "synth BENDING 2*"}));
    const std::vector<Preset> presets = ListPresets(own, shipped);
    EXPECT_EQ(FindPreset(presets, "SYNTH bending 2")->file, own + "/synth BENDING 2.conf");
    // A preset is also found by its file's name without the ending, even when it has a name of its
    // own.
    EXPECT_EQ(FindPreset(presets, "bend-12")->name, "Synth bending 12");
    EXPECT_EQ(FindPreset(presets, "lead")->file, own + "/Lead.conf");
    // The whole name must match; the beginning of one is not enough.
    EXPECT_FALSE(FindPreset(presets, "Synth bending"));
    // No folder of the player's yet.
    EXPECT_EQ(ListPresets(own + "/none", shipped).size(), 3u);
}

// The presets that ship read wholly, and set what their names say.
TEST(Presets, TheProfilesThatShipReadWholly) {
    const std::vector<Preset> presets = Table().Presets();
    std::vector<std::string> names;
    for (const Preset& preset : presets) {
        names.push_back(preset.name);
    }
    // Numbers within names are ordered by value: "Synth bending 2" comes before "Synth bending
    // 12", where plain text order would put the "1" first.
    EXPECT_EQ(names, (std::vector<std::string>{"General MIDI", "MPE synth 24", "MPE synth 48",
                                               "Synth bending 2", "Synth bending 12"}));
    const struct {
        const char* name;
        std::function<bool(const StartOptions&)> sets;
    } cases[] = {
        {"general midi",
         [](const StartOptions& o) {
             // This preset must bring the kept settings back to their defaults. The port is copied
             // over first because a preset leaves it as it is.
             StartOptions start;
             start.port = o.port;
             return KeptSettings(Table().Rows(), o) == KeptSettings(Table().Rows(), start);
         }},
        {"Synth bending 2", [](const StartOptions& o) { return o.bendRange == 2 && !o.mpe; }},
        {"synth bending 12", [](const StartOptions& o) { return o.bendRange == 12 && !o.mpe; }},
        {"MPE SYNTH 48",
         [](const StartOptions& o) {
             return o.mpe && o.bendRange == 48 && o.loudness == LoudnessTarget::Cc74;
         }},
        {"mpe synth 24",
         [](const StartOptions& o) {
             return o.mpe && o.bendRange == 24 && o.loudness == LoudnessTarget::Cc74;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From a state where everything differs, but the port and the SoundFont.
        StartOptions options;
        options.labels = true;
        options.snapPercent = 75;
        options.mpe = true;
        // A value that none of the presets below sets, so a preset that forgot its bend range
        // would fail. MPE is on for the same reason: the bending presets have to switch it off,
        // not merely leave it.
        options.bendRange = 7;
        options.voice = 3;
        options.port = "Synth X";
        // Loads the preset through the option's own row, which also tests that names are found in
        // any case.
        const std::string why = RowNamed(PresetOption).read(options, c.name);
        ASSERT_EQ(why, "");
        EXPECT_TRUE(c.sets(options)) << SettingsFileText(Table().Rows(), options);
        EXPECT_EQ(options.port, "Synth X");
    }
}

} // namespace

} // namespace aerolyre
