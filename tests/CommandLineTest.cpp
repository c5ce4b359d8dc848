// The command line: each option's good and bad values, and what ends the program there.
#include "app/CommandLine.h"
#include "Program.h"
#include "devices/synth/SoundFontLocator.h"
#include "tuning/ShippedTunings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace aerolyre {

namespace {

// Puts the program's name in front, as in a real argument list, so the tests write only what a
// user would type after it. The option table is built on the first call and shared by all later
// ones, so no test may count on a fresh one.
CommandLine Parse(QStringList arguments) {
    static const OptionTable table(ProgramOptionChecks());
    arguments.prepend(QStringLiteral("aerolyre"));
    return ParseCommandLine(table, arguments);
}

TEST(CommandLine, NoOptionsStartAsTheLayoutHasIt) {
    const CommandLine line = Parse({});
    EXPECT_FALSE(line.exits);
    EXPECT_FALSE(line.options.listPorts);
    EXPECT_TRUE(line.options.port.empty());
    EXPECT_TRUE(line.options.midiIn.empty());
    EXPECT_TRUE(line.options.soundFont.empty());
    EXPECT_FALSE(line.options.labels);
    EXPECT_EQ(line.options.scale.Name(), "C-chromatic");
    EXPECT_EQ(line.options.snapPercent, 0);
    EXPECT_EQ(line.options.roundMs, 0);
    EXPECT_FALSE(line.options.roundInitial);
    EXPECT_EQ(line.options.loudness, LoudnessTarget::Cc11);
    EXPECT_FALSE(line.options.penPressure);
    EXPECT_FALSE(line.options.mpe);
    EXPECT_FALSE(line.options.tuning);
    EXPECT_FALSE(line.options.keyboardMapping);
    // The command line refuses 0 for this option, as it takes 1 to 96, so 0 can only mean that no
    // bend range was given.
    EXPECT_EQ(line.options.bendRange, 0);
    EXPECT_EQ(line.options.note, 72);
    EXPECT_EQ(line.options.voice, 80);
    EXPECT_EQ(line.options.range, 36);
    EXPECT_EQ(line.options.channel, 1);
    EXPECT_FALSE(line.options.noDraw);
    EXPECT_FALSE(line.options.noSettings);
    // Holds the names of the options that stood on the command line, which tells a default from
    // the same value typed by the user.
    EXPECT_TRUE(line.given.empty());
}

// The settings row, and a preset by its name in any case, whose values the options given
// beside it override, wherever they stand.
TEST(CommandLine, TakesTheSettingsRowAndAPreset) {
    // Each number lies at an end of its range and must still be accepted: 118, 1, 72 and 16. The
    // values one step beyond, 119, 0, 74 and 17, are among the refusals further down.
    const CommandLine row = Parse({"--note", "118", "--voice", "1", "--range", "72", "--channel",
                                   "16", "--no-draw", "--no-settings"});
    ASSERT_FALSE(row.exits) << row.error;
    EXPECT_EQ(row.options.note, 118);
    EXPECT_EQ(row.options.voice, 1);
    EXPECT_EQ(row.options.range, 72);
    EXPECT_EQ(row.options.channel, 16);
    EXPECT_TRUE(row.options.noDraw);
    EXPECT_TRUE(row.options.noSettings);
    // The bend range stands before the preset here, so a parser that applied the options strictly
    // from left to right could let the preset overwrite the 12.
    const CommandLine preset = Parse({"--bend-range", "12", "--preset", "mpe SYNTH 48"});
    ASSERT_FALSE(preset.exits) << preset.error;
    EXPECT_TRUE(preset.options.mpe);
    EXPECT_EQ(preset.options.loudness, LoudnessTarget::Cc74);
    EXPECT_EQ(preset.options.bendRange, 12);
    // The preset is listed first although it was typed last, so this list does not follow the
    // order of the command line.
    EXPECT_EQ(preset.given, (std::vector<std::string>{"preset", "bend-range"}));
    // A preset's file, by a path; one with lines that do not read is used for the rest.
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("mine.conf")).toStdString();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is parsed. Voices run from 1 to 128, so the second line does not read; it must
    // neither undo the 41 of the first line nor end the program.
    std::ofstream(file) << "voice=41\nvoice=0\n";
    const CommandLine own = Parse({"--preset", QString::fromStdString(file)});
    ASSERT_FALSE(own.exits) << own.error;
    EXPECT_EQ(own.options.voice, 41);
}

// The tunings that ship with the program are found beside it, also in the build tree; a
// tuning, its mapping and a bend range are taken from the command line.
TEST(CommandLine, TakesATuningItsMappingAndABendRange) {
    const std::vector<ShippedTuning>& shipped = ShippedTunings();
    // Stops the test here if the count is wrong, as front() and back() below must not be called on
    // an empty list. A tuning added to the program or taken from it changes this number and the
    // file list in the help test.
    ASSERT_EQ(shipped.size(), 7u) << ShippedTuningFolder();
    EXPECT_EQ(shipped.front().name, "19 equal steps to the octave");
    QTemporaryDir dir;
    const std::string kbm = dir.filePath(QStringLiteral("a432.kbm")).toStdString();
    // After the comment line come the map size, the first and last key, the middle key, the
    // reference key 69, its frequency and the degree of the octave. The 432.0 is what must come
    // back as referenceHz.
    std::ofstream(kbm) << "! A at 432 Hz\n0\n0\n127\n60\n69\n432.0\n12\n";
    const CommandLine line =
        Parse({"--tuning", QString::fromStdString(shipped.front().file), "--kbm",
               QString::fromStdString(kbm), "--bend-range", "2", "--snap", "100"});
    ASSERT_FALSE(line.exits) << line.error;
    // An assertion rather than an expectation, because the next lines reach through the
    // pointer-like value and must not run when it is empty. The same holds for the mapping below.
    ASSERT_TRUE(line.options.tuning);
    EXPECT_EQ(line.options.tuning->file, shipped.front().file);
    EXPECT_EQ(line.options.tuning->Size(), 19);
    ASSERT_TRUE(line.options.keyboardMapping);
    EXPECT_EQ(line.options.keyboardMapping->referenceHz, 432.0);
    EXPECT_EQ(line.options.bendRange, 2);
    // Both ends of the range are taken; 0 and 97, just outside it, are refused in the table of bad
    // values.
    EXPECT_EQ(Parse({"--bend-range", "96"}).options.bendRange, 96);
    EXPECT_EQ(Parse({"--bend-range", "1"}).options.bendRange, 1);
    // A chromatic scale goes with a tuning, in any spelling.
    EXPECT_FALSE(
        Parse({"--scale", "d-Chromatic", "--tuning", QString::fromStdString(shipped.back().file)})
            .exits);
}

TEST(CommandLine, GoodValuesAreTaken) {
    // This test fails, rather than being skipped, on a machine without a SoundFont, since the
    // option's good value has to be a file that FluidSynth really takes.
    const QString soundFont = QString::fromStdString(SoundFontLocator::Find());
    ASSERT_FALSE(soundFont.isEmpty()) << "no GM SoundFont installed";
    // Many options in one call also shows that they do not disturb each other. Asking for the list
    // of ports only sets a flag: unlike --help, it does not make the parse end the program.
    const CommandLine line =
        Parse({"--port", "jack", "--soundfont", soundFont, "--labels", "--scale", "Bb-blues",
               "--snap", "75", "--list-ports", "--loudness", "pressure", "--pen-pressure",
               "--record", "take", "--mpe", "--round", "250", "--round-initial"});
    ASSERT_FALSE(line.exits) << line.error;
    EXPECT_EQ(line.options.port, "jack");
    EXPECT_EQ(line.options.soundFont, soundFont.toStdString());
    EXPECT_TRUE(line.options.labels);
    EXPECT_EQ(line.options.scale.Name(), "Bb-blues");
    EXPECT_EQ(line.options.snapPercent, 75);
    EXPECT_TRUE(line.options.listPorts);
    EXPECT_EQ(line.options.loudness, LoudnessTarget::Pressure);
    EXPECT_TRUE(line.options.penPressure);
    EXPECT_TRUE(line.options.mpe);
    // The name is kept as typed, without a suffix, although the check for writing works on the
    // name with .mid added, as the messages for missing/take and /proc/take show. The name is
    // relative, so the test has to run in a folder that can be written.
    EXPECT_EQ(line.options.record, "take");
    EXPECT_EQ(line.options.roundMs, 250);
    EXPECT_TRUE(line.options.roundInitial);
    // An existing take that can be written is replaced, as other recorders do; a suffix of
    // any kind is the user's. The check, which opens it and makes a new one, leaves both as
    // they were: the old take as it is, no new file.
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.midi"));
    std::ofstream(old.toStdString()) << "MThd";
    // The second Parse belongs to the failure message and runs only if the expectation fails. The
    // name keeps its .midi ending.
    EXPECT_FALSE(Parse({"--record", old}).exits) << Parse({"--record", old}).error;
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    EXPECT_FALSE(Parse({"--record", fresh}).exits) << Parse({"--record", fresh}).error;
    // Lists what the checks left behind. One entry is expected, so the unspecified order of a
    // directory listing does not matter; a leftover fresh.mid would show up as a second.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"old.midi"});
    std::string kept;
    // The file holds one line without a line end, so one read gets all of it. Had the check
    // emptied the file on opening it, this would be an empty string.
    std::getline(std::ifstream(old.toStdString()), kept);
    EXPECT_EQ(kept, "MThd");
    // The value may be joined to the option by an equals sign or follow as the next argument; both
    // forms are covered here, at the two ends of 0 to 100.
    EXPECT_EQ(Parse({"--snap=0"}).options.snapPercent, 0);
    EXPECT_EQ(Parse({"--snap", "100"}).options.snapPercent, 100);
    // The space is part of a single argument, and the text is kept as it was typed, without a look
    // at whether such a source is connected.
    EXPECT_EQ(Parse({"--midi-in", "keystation 49"}).options.midiIn, "keystation 49");
    // The ends of the range and the smallest step above 0; -1 and 2001 are refused below.
    for (const int ms : {0, 1, 2000}) {
        EXPECT_EQ(Parse({"--round", QString::number(ms)}).options.roundMs, ms);
    }
}

// Names are taken in any case of their letters.
TEST(CommandLine, NamesTakeAnyCase) {
    // Name() gives the program's own spelling, not the typed one: BB-Dorian comes back as
    // Bb-dorian, with only the root's first letter a capital.
    EXPECT_EQ(Parse({"--scale", "c-major"}).options.scale.Name(), "C-major");
    EXPECT_EQ(Parse({"--scale", "BB-Dorian"}).options.scale.Name(), "Bb-dorian");
    EXPECT_EQ(Parse({"--loudness", "CC11"}).options.loudness, LoudnessTarget::Cc11);
    EXPECT_EQ(Parse({"--loudness", "Pressure"}).options.loudness, LoudnessTarget::Pressure);
}

// Qt's own options, with their values, are left to the application object; ours around them
// are read as ever, and an option Qt does not know either is still refused.
TEST(CommandLine, QtsOwnOptionsPassToQt) {
    // The rows mix one and two dashes, values that follow or are joined by an equals sign, and
    // options that take no value, such as -reverse. The parser has to know which ones take a value
    // to find where our own options go on.
    const QStringList cases[] = {
        {"-platform", "xcb"},
        {"-style", "Fusion"},
        {"-style=Fusion"},
        {"-display", ":1"},
        {"--platform", "offscreen"},
        {"-geometry", "800x600+0+0"},
        {"-qwindowgeometry", "800x600"},
        {"-reverse"},
        {"-platformtheme", "gtk3"},
        {"-stylesheet", "look.qss"},
        {"-session", "1234"},
        {"-widgetcount"},
    };
    for (const QStringList& qt : cases) {
        SCOPED_TRACE(qt.join(' ').toStdString());
        QStringList arguments = qt;
        // Our option comes last to catch a wrong count of values. If xcb were not taken along with
        // -platform, it would be refused as a stray argument; if -reverse took a value, it would
        // swallow --snap and the percentage would not become 50.
        arguments << "--snap"
                  << "50";
        const CommandLine line = Parse(arguments);
        EXPECT_FALSE(line.exits) << line.error;
        EXPECT_EQ(line.options.snapPercent, 50);
    }
    // Begins with the name of a real Qt option, so a match on the beginning alone would let it
    // through. The message gives the name without its dash.
    const CommandLine unknown = Parse({"-platformx", "xcb"});
    EXPECT_TRUE(unknown.exits);
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.error.find("Unknown option 'platformx'"), std::string::npos) << unknown.error;
}

// Builds the files that the cases need in a temporary folder, then runs a table of bad command
// lines through the same checks. A new refusal needs only a new row, plus a file here if it
// depends on one.
TEST(CommandLine, ABadValueIsOneLineNamingTheOptionAndStatusTwo) {
    QTemporaryDir dir;
    // Gives the full path of a name inside the temporary folder, whether or not such a file
    // exists; some cases rely on it being missing.
    const auto in = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    // Takes that cannot be written: a file without write permission (also for root), a
    // directory under a take's name, a file where a folder should be, a pipe, /proc.
    const std::string readOnly = in("readonly.mid").toStdString();
    // Written before the permissions are taken away, as an ordinary user could not open the file
    // for writing afterwards.
    std::ofstream(readOnly) << "MThd";
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    // Serves two cases: "folder.mid" names it directly, and "folder" reaches it once the suffix is
    // added.
    std::filesystem::create_directory(in("folder.mid").toStdString());
    std::ofstream(in("file").toStdString()) << "x";
    // Asserted, because without the pipe the cases that use it would meet a missing file and test
    // something else.
    ASSERT_EQ(::mkfifo(in("pipe.mid").toStdString().c_str(), 0666), 0);
    const std::string badTuning = in("bad.scl").toStdString();
    // The negative ratio stands on the fifth line, counting the comment and the description, which
    // is why the message expected below says ":5:". Adding or removing a line above it changes
    // that number.
    std::ofstream(badTuning) << "! bad.scl\nA fifth and a negative third\n3\n3/2\n-5/4\n2/1\n";
    const std::string tuning = in("fifths.scl").toStdString();
    // A sound tuning of two degrees. The cases that pair it with a bad mapping or with D-dorian
    // can therefore fail only for the reason they name.
    std::ofstream(tuning) << "fifths\n2\n3/2\n2/1\n";
    const std::string badMapping = in("bad.kbm").toStdString();
    std::ofstream(badMapping) << "0\n0\n127\n60\n69\nA440\n12\n";
    const std::string mapping = in("good.kbm").toStdString();
    // Nothing is wrong with this mapping; it is refused only because it is given without a tuning.
    std::ofstream(mapping) << "0\n0\n127\n60\n69\n440.0\n12\n";
    // A tuning followed by comments beyond the limit of a Scala file.
    const std::string huge = in("huge.scl").toStdString();
    // The tuning is complete in its first four lines, and the exclamation mark makes the rest one
    // long comment, so only the size can be the reason for refusal: 5,000,000 bytes against 4 MiB,
    // which is 4,194,304.
    std::ofstream(huge) << "fifths\n2\n3/2\n2/1\n" << std::string(5'000'000, '!');
    // One row for each bad command line. Where several rows test the same option, one usually
    // spells out the message with the value quoted and the others give just its beginning.
    const struct {
        QStringList arguments;
        // A part of the message, looked for anywhere in it. Long values are cut: of 1000 letters
        // x, 59 and an ellipsis are shown.
        std::string says;
    } cases[] = {
        {{"--snap", "101"}, "--snap takes a whole number from 0 to 100, not \"101\""},
        {{"--snap", "-1"}, "--snap takes a whole number from 0 to 100"},
        {{"--snap", "5.5"}, "--snap takes a whole number from 0 to 100"},
        {{"--snap", "half"}, "--snap takes a whole number from 0 to 100"},
        {{"--snap", ""}, "--snap takes a whole number from 0 to 100"},
        {{"--snap"}, "Missing value after '--snap'"},
        // A value shows as plain text on the one line, however it came.
        {{"--snap", "\x1b[2J5\r\n"},
         "--snap takes a whole number from 0 to 100, not \"\\x1b[2J5\\r\\n\""},
        {{"--loudness", QString(1000, u'x')},
         "--loudness takes one of cc11, cc7, cc74, pressure, velocity, none, not \"" +
             std::string(59, 'x') + "…\""},
        {{"--round", "2001"},
         "--round takes a whole number of milliseconds from 0 to 2000, not \"2001\""},
        {{"--round", "-1"}, "--round takes a whole number of milliseconds from 0 to 2000"},
        {{"--round", "0.5"}, "--round takes a whole number of milliseconds from 0 to 2000"},
        {{"--round", "fast"}, "--round takes a whole number of milliseconds from 0 to 2000"},
        {{"--round"}, "Missing value after '--round'"},
        {{"--round-initial=yes"}, "--round-initial"},
        {{"--scale", "H-major"}, "--scale takes ROOT-MODE"},
        {{"--scale", "C-majr"}, "--scale takes ROOT-MODE"},
        {{"--soundfont", "/nonexistent/GM.sf2"}, "No such file or directory"},
        {{"--soundfont", dir.path()}, "Is a directory"},
        {{"--soundfont", "/etc/passwd"},
         "--soundfont: FluidSynth does not take \"/etc/passwd\" as a SoundFont (.sf2 or .sf3)"},
        {{"--port", ""}, "--port takes a part of a device's name"},
        {{"--midi-in", ""}, "--midi-in takes a part of a MIDI source's name, not \"\""},
        {{"--record", ""}, "--record takes the name of the file to record into"},
        {{"--record", in("missing/take")},
         "--record takes a file that can be written; cannot write \"" +
             in("missing/take.mid").toStdString() + "\": No such file or directory"},
        {{"--record", in("readonly.mid")}, "cannot write \"" + readOnly + "\": Permission denied"},
        {{"--record", dir.path()}, "\": Is a directory"},
        {{"--record", dir.path() + "/"}, "\": Is a directory"},
        {{"--record", in("folder")}, "folder.mid\": Is a directory"},
        {{"--record", in("folder.mid")}, "folder.mid\": Is a directory"},
        {{"--record", in("file/take.mid")}, "Not a directory"},
        {{"--record", in("pipe.mid")}, "pipe.mid\": not a regular file"},
        // A folder whose permissions allow root anything, where the file system makes no file.
        {{"--record", "/proc/take"}, "cannot write \"/proc/take.mid\": No such file or directory"},
        {{"--loudness", "cc12"},
         "--loudness takes one of cc11, cc7, cc74, pressure, velocity, none"},
        {{"--loud"}, "Unknown option 'loud'"},
        {{"--tuning", in("bad.scl")},
         "--tuning: " + badTuning + ":5: the ratio \"-5/4\" is negative"},
        {{"--tuning", "/nonexistent/t.scl"},
         "--tuning: /nonexistent/t.scl: No such file or directory"},
        {{"--tuning", ""}, "--tuning takes a Scala tuning file (.scl), not \"\""},
        // What is no regular file would block the start (a FIFO) or fill the memory.
        {{"--tuning", in("pipe.mid")},
         "--tuning: " + in("pipe.mid").toStdString() + ": not a regular file"},
        {{"--tuning", "/dev/zero"}, "--tuning: /dev/zero: not a regular file"},
        {{"--tuning", QString::fromStdString(huge)}, "--tuning: " + huge + ": larger than 4 MiB"},
        {{"--tuning", QString::fromStdString(tuning), "--kbm", "/dev/urandom"},
         "--kbm: /dev/urandom: not a regular file"},
        {{"--tuning", QString::fromStdString(tuning), "--kbm", in("pipe.mid")},
         "--kbm: " + in("pipe.mid").toStdString() + ": not a regular file"},
        {{"--tuning", QString::fromStdString(tuning), "--kbm", in("bad.kbm")},
         "--kbm: " + badMapping + ":6: the reference frequency is due here"},
        {{"--kbm", in("good.kbm")},
         "--kbm and --tuning: a keyboard mapping places the degrees of a tuning, so it needs one"},
        {{"--scale", "D-dorian", "--tuning", QString::fromStdString(tuning)},
         "--scale and --tuning: a tuning shows its own degrees, so the scale must stay chromatic"},
        {{"--bend-range", "0"},
         "--bend-range takes a whole number of semitones from 1 to 96, not \"0\""},
        {{"--bend-range", "97"}, "--bend-range takes a whole number of semitones from 1 to 96"},
        {{"--bend-range", "2.5"}, "--bend-range takes a whole number of semitones from 1 to 96"},
        {{"--bend-range", "two"}, "--bend-range takes a whole number of semitones from 1 to 96"},
        {{"play"}, "unexpected argument \"play\""},
        {{"--note", "20"}, "--note takes a whole number from 21 to 118, not \"20\""},
        {{"--note", "119"}, "--note takes a whole number from 21 to 118, not \"119\""},
        {{"--note", "C4"}, "--note takes a whole number from 21 to 118"},
        {{"--voice", "0"}, "--voice takes a whole number from 1 to 128, not \"0\""},
        {{"--voice", "129"}, "--voice takes a whole number from 1 to 128"},
        {{"--range", "37"}, "--range takes an even whole number from 6 to 72, not \"37\""},
        {{"--range", "4"}, "--range takes an even whole number from 6 to 72"},
        {{"--range", "74"}, "--range takes an even whole number from 6 to 72"},
        {{"--channel", "0"}, "--channel takes a whole number from 1 to 16, not \"0\""},
        {{"--channel", "17"}, "--channel takes a whole number from 1 to 16"},
        {{"--no-draw=yes"}, "--no-draw"},
        {{"--preset", "Synth bending"},
         "--preset takes the name of a preset (General MIDI, MPE synth 24, MPE synth 48, Synth "
         "bending 2, Synth bending 12) or a preset's file, not \"Synth bending\""},
        {{"--preset", "/nonexistent/p.conf"},
         "--preset: /nonexistent/p.conf: No such file or directory"},
        {{"--preset", dir.path()}, "--preset: " + dir.path().toStdString() + ": Is a directory"},
    };
    for (const auto& c : cases) {
        // The cases are independent: each gets its own parse, and no row relies on an earlier one
        // having run.
        const CommandLine line = Parse(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_TRUE(line.exits);
        EXPECT_EQ(line.exitStatus, 2);
        // The failure prints the whole message, which is what is needed to update a row after a
        // change of wording.
        EXPECT_NE(line.error.find(c.says), std::string::npos) << line.error;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(line.error.rfind("aerolyre: ", 0), 0u) << line.error;
        // Exactly one line end, whatever the value held. The --snap value with a carriage return
        // and a line feed in it would give a second one if it were not written out as \r\n in
        // visible characters.
        EXPECT_EQ(std::count(line.error.begin(), line.error.end(), '\n'), 1) << line.error;
        // Refusals go to error alone; output is for what the user asked to see, such as the help
        // or the version.
        EXPECT_TRUE(line.output.empty());
    }
}

// Help and version end the program as a refusal does, but with status 0 and their text in output.
TEST(CommandLine, HelpListsEveryOptionWithItsValuesAndVersionNamesTheProgram) {
    const CommandLine help = Parse({"--help"});
    EXPECT_TRUE(help.exits);
    EXPECT_EQ(help.exitStatus, 0);
    // Each text is looked for as it stands, so it must not be split by the wrapping. The entry
    // with the presets includes a line break and then a line of 76 characters, so a narrower wrap
    // or a further preset makes it fail.
    for (const char* shown : {"Usage: aerolyre [options]",
                              "--help",
                              "--version",
                              "--port <TEXT>",
                              "--list-ports",
                              "--midi-in <TEXT>",
                              "--soundfont <FILE>",
                              "--labels",
                              "--scale <ROOT-MODE>",
                              "--snap <PERCENT>",
                              "--loudness <TARGET>",
                              "--pen-pressure",
                              "--mpe",
                              "--record <FILE>",
                              "--round <MS>",
                              "--round-initial",
                              "whole-tone",
                              "harmonic-minor",
                              "Bb",
                              "--tuning <FILE>",
                              "--kbm <FILE>",
                              "--bend-range <SEMITONES>",
                              "--note <NOTE>",
                              "--voice <VOICE>",
                              "--range <SEMITONES>",
                              "--channel <CH>",
                              "--no-draw",
                              "--preset <NAME>",
                              "--no-settings",
                              "The presets that ship with the program, for --preset:\nGeneral "
                              "MIDI, MPE synth 24, MPE synth 48, Synth bending 2, Synth bending "
                              "12.",
                              "The settings are kept in "}) {
        EXPECT_NE(help.output.find(shown), std::string::npos) << shown;
    }
    // The folder of the shipped tunings and their files, wrapped as the rest.
    std::string oneLine = help.output;
    // The folder's path differs from one machine to the next, so where the lines break cannot be
    // foretold. Turning each line end into a space gives one text to search.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    // The seven names are expected in this order, with 19-edo.scl first, as in the list of shipped
    // tunings, whose first entry has 19 degrees.
    EXPECT_NE(oneLine.find("The tunings that ship with the program, for --tuning, are in " +
                           ShippedTuningFolder() +
                           ": 19-edo.scl, 24-edo.scl, 31-edo.scl, "
                           "bohlen-pierce.scl, just-major.scl, "
                           "meantone-quarter-comma.scl, pythagorean.scl."),
              std::string::npos)
        << help.output;
    // Only the program's name and the space after it are compared, so a new version number does
    // not need a change here.
    const CommandLine version = Parse({"--version"});
    EXPECT_TRUE(version.exits);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output.rfind("aerolyre ", 0), 0u);
}

} // namespace

} // namespace aerolyre
