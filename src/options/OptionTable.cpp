/*
 * Makes the rows that describe the program's options, for the command line as well as the menu.
 * Builders start from Row and add closures that read text into a StartOptions, write it back,
 * switch it or list choices; MakeTable puts the rows in order. A read closure returns an empty
 * string once it has taken the value, else an error worded to follow the option's name. Devices,
 * presets and file checks come through one shared OptionChecks, whose callbacks may be unset.
 * PresetRow also reaches the whole table, through a pointer to the vector that OptionTable owns.
 */
#include "options/OptionTable.h"

#include "base/PlainText.h"
#include "base/SmallFile.h"
#include "midi/DeviceNames.h"
#include "options/OptionText.h"
#include "options/SettingsText.h"
#include "play/FixedBendRange.h"
#include "play/PitchPath.h"
#include "play/Rounding.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace aerolyre {

// Takes the arguments in order and puts them in the place of their marks: "%1 to %2" with "1" and
// "16" becomes "1 to 16". It stops at nine because a search for "%1" would also hit the start of
// "%10". Arguments past the ninth are left out, and marks without an argument stay as they are.
std::string FilledHelp(const OptionRow& row) {
    std::string help = row.help;
    for (std::size_t i = 0; i < row.helpArgs.size() && i < 9; ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        // Goes on behind the inserted text, so an argument that holds its own mark cannot keep the
        // loop running.
        for (std::size_t at = help.find(mark); at != std::string::npos;
             at = help.find(mark, at + row.helpArgs[i].size())) {
            help.replace(at, mark.size(), row.helpArgs[i]);
        }
    }
    return help;
}

// Stands apart from MakeTable's rows: it has a letter, and nothing to read into a StartOptions.
const FixedOption HelpOption{'h', "help", OPTION_TEXT("Show this help and exit.")};
const FixedOption VersionOption{'v', "version", OPTION_TEXT("Show the version and exit.")};

namespace {

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string joined;
    for (const std::string& item : items) {
        // The separator waits until something has been joined, so "a" and "b" with ", " give "a,
        // b" and an empty list gives an empty text.
        joined += (joined.empty() ? "" : separator) + item;
    }
    return joined;
}

// Reads a whole number from low to high into value; else the error, which says that the option
// takes such a number (of unit, when given).
std::string ReadWholeNumber(const std::string& text, int low, int high, const char* unit,
                            int& value) {
    const std::optional<long long> number = WholeNumberOf(text);
    // Compared as a long long, before the cast, so a number too large for int is refused instead
    // of wrapping. On refusal value keeps what it had.
    if (!number || *number < low || *number > high) {
        // unit brings its own leading space: with " of semitones" the error starts " takes a whole
        // number of semitones from".
        return " takes a whole number" + std::string(unit) + " from " + std::to_string(low) +
               " to " + std::to_string(high) + ", not " + Quoted(text);
    }
    value = static_cast<int>(*number);
    return {};
}

// Reads a Scala file of kind (such as "a Scala tuning file (.scl)") with read into value; else
// the error, with the file's line where it has one.
template <typename T>
std::string ReadScalaInto(const std::string& file, ReadResult<T> (*read)(const std::string&),
                          const char* kind, std::optional<T>& value) {
    if (file.empty()) {
        return " takes " + std::string(kind) + ", not \"\"";
    }
    // Read into a result of its own first: a file that fails leaves the tuning or mapping in use
    // untouched.
    ReadResult<T> result = read(file);
    if (!result.value) {
        return ": " + result.error;
    }
    value = std::move(result.value);
    return {};
}

// What the program's check of a value says: empty when it passes, or when there is none.
std::string Checked(const std::function<std::string(const std::string&)>& check,
                    const std::string& text) {
    return check ? check(text) : std::string();
}

// The file's own name, without its folder.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// ---- The builders, one per kind of row ----

// The parts every row has: its name, the value's name in --help (none for a switch), the help.
OptionRow Row(const char* name, const char* valueName, std::string help) {
    // The closures, the effects and the remembered flag stay at OptionRow's defaults until a
    // builder sets them.
    OptionRow row;
    row.name = name;
    row.valueName = valueName;
    row.help = std::move(help);
    return row;
}

// An option that is on or off on the command line only.
OptionRow Switch(const char* name, std::string help, bool StartOptions::*field) {
    OptionRow row = Row(name, "", std::move(help));
    // The closures hold the member pointer and no object, so one row works on whichever
    // StartOptions it is handed.
    row.isOn = [field](const StartOptions& o) { return o.*field; };
    row.turn = [field](StartOptions& o, bool on) { o.*field = on; };
    return row;
}

// An option that is on or off, on the command line (a switch) and in the menu (a toggle).
OptionRow Toggle(const char* name, const char* help, const char* menuText,
                 bool StartOptions::*field, unsigned effects) {
    // The switch's isOn and turn serve here unchanged; the menu's text and the effects are what a
    // toggle adds.
    OptionRow row = Switch(name, help, field);
    row.menu = MenuEntry::Toggle;
    row.menuText = menuText;
    row.effects = effects;
    return row;
}

// A whole number from low to high, offered in the menu as a submenu of values (and the one in
// use when it is not among them), each shown by text.
OptionRow NumberChoice(const char* name, const char* valueName, std::string help,
                       const char* menuText, int StartOptions::*field, int low, int high,
                       const char* unit, std::vector<int> offered, std::string (*text)(int)) {
    OptionRow row = Row(name, valueName, std::move(help));
    row.menu = MenuEntry::Choice;
    row.menuText = menuText;
    // unit is kept as a pointer, so its text has to outlive the row, as a string literal does.
    row.read = [field, low, high, unit](StartOptions& o, const std::string& value) {
        return ReadWholeNumber(value, low, high, unit, o.*field);
    };
    row.write = [field](const StartOptions& o) { return std::to_string(o.*field); };
    row.choices = [field, offered, text](const StartOptions& o) {
        // A fresh copy at each call, so a value added for one StartOptions is not offered again
        // later. With 0, 25, 50, 75 and 100 offered and 30 in use, 30 comes last and is the one
        // checked.
        std::vector<int> values = offered;
        if (std::find(values.begin(), values.end(), o.*field) == values.end()) {
            values.push_back(o.*field);
        }
        std::vector<OptionChoice> choices;
        for (const int value : values) {
            // In order: the text shown, the value for read, the submenu (none here), and whether
            // the entry is checked.
            choices.push_back({text(value), std::to_string(value), {}, value == o.*field});
        }
        return choices;
    };
    return row;
}

// One of a list of names, offered in the menu as a submenu of those names.
OptionRow NameChoice(const char* name, const char* valueName, std::string help,
                     const char* menuText, std::vector<std::string> names,
                     std::function<std::string(StartOptions&, const std::string&)> read,
                     std::function<std::string(const StartOptions&)> write) {
    OptionRow row = Row(name, valueName, std::move(help));
    row.menu = MenuEntry::Choice;
    row.menuText = menuText;
    row.read = std::move(read);
    // Copied, not moved: the choices closure below takes write as well, and a moved-from function
    // would leave it nothing to call.
    row.write = write;
    row.choices = [names, write](const StartOptions& o) {
        std::vector<OptionChoice> choices;
        for (const std::string& each : names) {
            // Text and value are the same name, so read has to accept what names holds, and write
            // has to give it back in the same spelling, or no entry is checked.
            choices.push_back({each, each, {}, each == write(o)});
        }
        return choices;
    };
    return row;
}

// A file, on the command line and from an entry of the menu that asks for it.
OptionRow FileValue(const char* name, std::string help, const char* menuText,
                    const char* fileFilter,
                    std::function<std::string(StartOptions&, const std::string&)> read,
                    std::string (*write)(const StartOptions&)) {
    OptionRow row = Row(name, "FILE", std::move(help));
    row.menu = MenuEntry::File;
    row.menuText = menuText;
    row.fileFilter = fileFilter;
    // read can carry captures, as the SoundFont's check needs, while write is a plain function
    // pointer and takes lambdas without captures.
    row.read = std::move(read);
    row.write = write;
    return row;
}

// A whole number of the settings row, whose box is its menu; a step of 2 takes even numbers.
OptionRow SettingNumber(const char* name, const char* valueName, std::string help,
                        int StartOptions::*field, SettingLimits limits) {
    OptionRow row = Row(name, valueName, std::move(help));
    row.read = [field, limits](StartOptions& o, const std::string& text) -> std::string {
        const std::optional<long long> number = WholeNumberOf(text);
        // The step counts from lowest, not from zero: with lowest 2 and step 2, 7 is refused,
        // since 7 - 2 = 5 leaves 1. The step must not be 0. The bounds are tested first, so the
        // subtraction works on a number already in range.
        if (!number || *number < limits.lowest || *number > limits.highest ||
            (*number - limits.lowest) % limits.step != 0) {
            // The word "even" holds as long as a step of 2 goes with an even lowest.
            return std::string(limits.step == 2 ? " takes an even" : " takes a") +
                   " whole number from " + std::to_string(limits.lowest) + " to " +
                   std::to_string(limits.highest) + ", not " + Quoted(text);
        }
        o.*field = static_cast<int>(*number);
        return {};
    };
    row.write = [field](const StartOptions& o) { return std::to_string(o.*field); };
    return row;
}

// The row with the values that go into its help line's %1, %2...
OptionRow WithHelpArgs(OptionRow row, std::vector<std::string> args) {
    // The help keeps its marks until FilledHelp runs, so the text inside OPTION_TEXT stays one
    // fixed string whatever the limits are.
    row.helpArgs = std::move(args);
    return row;
}

// What runs once: the settings file and presets keep no such option.
OptionRow Once(OptionRow row) {
    row.remembered = false;
    return row;
}

// ---- The rows ----

OptionRow PortRow() {
    OptionRow row = Row("port", "TEXT",
                        OPTION_TEXT("Start on the first MIDI output whose name contains TEXT, "
                                    "ignoring case (see --list-ports). Default: the built-in "
                                    "synth, \"%1\"."));
    row.helpArgs = {DefaultPortName};
    // The text is stored without a look at the devices, so a name that fits none of them is not
    // noticed here.
    row.read = [](StartOptions& o, const std::string& text) -> std::string {
        if (text.empty()) {
            return " takes a part of a device's name (see --list-ports), not \"\"";
        }
        o.port = text;
        return {};
    };
    row.write = [](const StartOptions& o) { return o.port; };
    // Off: the default port, as a settings file holds it.
    row.turn = [](StartOptions& o, bool on) {
        // Turning the row on changes nothing, since that needs a name, which read takes.
        if (!on) {
            o.port.clear();
        }
    };
    return row;
}

// The modes as the Scale menu shows them, translated: Scale (base) names them without the
// marks, so they are marked here for lupdate; the window's tests see that each is translated.
[[maybe_unused]] constexpr const char* ModeTexts[] = {
    OPTION_TEXT("chromatic"),
    OPTION_TEXT("major"),
    OPTION_TEXT("minor"),
    OPTION_TEXT("harmonic-minor"),
    OPTION_TEXT("melodic-minor"),
    OPTION_TEXT("dorian"),
    OPTION_TEXT("phrygian"),
    OPTION_TEXT("lydian"),
    OPTION_TEXT("mixolydian"),
    OPTION_TEXT("locrian"),
    OPTION_TEXT("major-pentatonic"),
    OPTION_TEXT("minor-pentatonic"),
    OPTION_TEXT("blues"),
    OPTION_TEXT("whole-tone"),
};

OptionRow ScaleRow() {
    OptionRow row =
        Row("scale", "ROOT-MODE",
            OPTION_TEXT("Show the notes of a scale; the others' lines are drawn faint. ROOT is "
                        "one of %1; MODE one of %2. Default: C-chromatic."));
    // The help lists the root spellings that can be typed; the menu's choices below go by
    // RootNames instead.
    row.helpArgs = {Join(Scale::RootSpellings(), " "), Join(Scale::ModeNames(), ", ")};
    row.menu = MenuEntry::Choice;
    row.menuText = OPTION_TEXT("Scale");
    row.effects = Repaint;
    row.read = [](StartOptions& o, const std::string& text) -> std::string {
        // A text that does not parse leaves the scale in use as it was.
        const std::optional<Scale> parsed = Scale::Parse(text);
        if (!parsed) {
            return " takes ROOT-MODE, such as C-major or F#-dorian (see --help), not " +
                   Quoted(text);
        }
        o.scale = *parsed;
        return {};
    };
    row.write = [](const StartOptions& o) { return o.scale.Name(); };
    row.choices = [](const StartOptions& o) {
        // The roots in a submenu of their own, each with the mode in use; then the modes.
        std::vector<OptionChoice> choices;
        const std::vector<std::string>& roots = Scale::RootNames();
        const std::vector<std::string>& modes = Scale::ModeNames();
        // The scale's mode and root are used as indices into ModeNames and RootNames, so both
        // lists have to keep the order that Scale counts in.
        const std::string mode = modes[static_cast<std::size_t>(o.scale.Mode())];
        for (std::size_t i = 0; i < roots.size(); ++i) {
            // With G-major in use, the root D offers "D-major" here and the mode dorian offers
            // "G-dorian" below, so one pick changes one half of the scale. A root and a mode are
            // checked at the same time.
            choices.push_back({roots[i], roots[i] + "-" + mode, OPTION_TEXT("Root"),
                               static_cast<int>(i) == o.scale.Root()});
        }
        const std::string root = roots[static_cast<std::size_t>(o.scale.Root())];
        for (std::size_t i = 0; i < modes.size(); ++i) {
            choices.push_back(
                {modes[i], root + "-" + modes[i], {}, static_cast<int>(i) == o.scale.Mode()});
        }
        return choices;
    };
    return row;
}

OptionRow SnapRow() {
    OptionRow row = NumberChoice(
        "snap", "PERCENT",
        OPTION_TEXT("Pull each pitch towards the nearest note of the scale (or degree of the "
                    "tuning): 0 (off, the default) to %1 (from note to note)."),
        OPTION_TEXT("Snap"), &StartOptions::snapPercent, 0, HighestSnapPercent, "",
        {0, 25, 50, 75, 100}, [](int percent) {
            // To read and write, 0 is a number like the others; just its text in the menu is
            // "Off".
            return percent == 0 ? std::string(OPTION_TEXT("Off")) : std::to_string(percent) + " %";
        });
    row.effects = Repaint;
    // The same constant bounds read above and fills the help, so the two cannot disagree.
    row.helpArgs = {std::to_string(HighestSnapPercent)};
    return row;
}

OptionRow LoudnessRow() {
    OptionRow row = NameChoice(
        "loudness", "TARGET",
        OPTION_TEXT("Where the vertical position's loudness goes: cc11 (expression, the "
                    "default), cc7 (volume), cc74 (brightness), pressure (channel pressure), "
                    "velocity (the note-on's, at the press only) or none."),
        OPTION_TEXT("Loudness"), LoudnessTargetNames(),
        [](StartOptions& o, const std::string& text) -> std::string {
            // The parser decides what is taken, while LoudnessTargetNames fills the menu and the
            // error; a target added to one has to be added to the other.
            const std::optional<LoudnessTarget> target = ParseLoudnessTarget(text);
            if (!target) {
                return " takes one of " + Join(LoudnessTargetNames(), ", ") + ", not " +
                       Quoted(text);
            }
            o.loudness = *target;
            return {};
        },
        [](const StartOptions& o) { return LoudnessTargetName(o.loudness); });
    row.effects = Repaint;
    return row;
}

OptionRow RecordRow(const std::shared_ptr<const OptionChecks>& checks) {
    OptionRow row = Row("record", "FILE",
                        OPTION_TEXT("Record everything sent to the output, from start to exit, "
                                    "into FILE as a Standard MIDI File (\".mid\" is added to a "
                                    "name without a suffix)."));
    row.menu = MenuEntry::Toggle;
    row.menuText = OPTION_TEXT("Record");
    row.menuGroup = true;
    row.menuAction = OPTION_TEXT("Save MIDI File");
    row.effects = Take;
    // Recording is a flag beside the file's name: switching it off keeps the name, and switching
    // it on does not ask for one.
    row.isOn = [](const StartOptions& o) { return o.recording; };
    row.turn = [](StartOptions& o, bool on) { o.recording = on; };
    row.read = [checks](StartOptions& o, const std::string& text) -> std::string {
        if (text.empty()) {
            return " takes the name of the file to record into, not \"\"";
        }
        // The check comes before the two assignments, so a refused name neither replaces the old
        // one nor starts a recording.
        if (std::string why = Checked(checks->record, text); !why.empty()) {
            return why;
        }
        o.record = text;
        o.recording = true;
        return {};
    };
    row.write = [](const StartOptions& o) { return o.record; };
    // Does what Once does, so neither the settings file nor a preset brings a recording back.
    row.remembered = false;
    return row;
}

OptionRow SoundFontRow(const std::shared_ptr<const OptionChecks>& checks) {
    OptionRow row = FileValue(
        "soundfont",
        OPTION_TEXT("Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the one "
                    "it finds."),
        OPTION_TEXT("SoundFont…"), OPTION_TEXT("SoundFonts (*.sf2 *.sf3);;All files (*)"),
        [checks](StartOptions& o, const std::string& text) -> std::string {
            // An empty text goes to the check too; with no check set it is stored, which has the
            // same result as turn with off below.
            if (std::string why = Checked(checks->soundFont, text); !why.empty()) {
                return why;
            }
            o.soundFont = text;
            return {};
        },
        [](const StartOptions& o) { return o.soundFont; });
    row.menuGroup = true;
    row.effects = Synth;
    // Off: the best SoundFont at the standard places.
    row.turn = [](StartOptions& o, bool on) {
        if (!on) {
            o.soundFont.clear();
        }
    };
    return row;
}

OptionRow RoundRow() {
    OptionRow row = NumberChoice(
        "round", "MS",
        OPTION_TEXT("While a note is held, round it to the nearest note of the scale (or degree of "
                    "the tuning) over time, keeping its vibrato: the centre of what is played "
                    "drifts to the note with this time constant in milliseconds, 0 (off, the "
                    "default) or 1 to %1. Slides pass through every pitch. Applies from the next "
                    "note."),
        OPTION_TEXT("Round"), &StartOptions::roundMs, 0, Rounding::HighestMs, " of milliseconds",
        {0, 50, 100, 200, 400, 800}, [](int ms) {
            return ms == 0 ? std::string(OPTION_TEXT("Off")) : std::to_string(ms) + " ms";
        });
    // The row sets no effects: as its help says, a change applies from the next note.
    row.menuGroup = true;
    row.helpArgs = {std::to_string(Rounding::HighestMs)};
    return row;
}

OptionRow TuningRow(const std::shared_ptr<const OptionChecks>& checks) {
    OptionRow row = Row("tuning", "FILE",
                        OPTION_TEXT("Play in the tuning of a Scala file (.scl): the board shows "
                                    "its degrees and the snap aims at them. Degree 0 lies on MIDI "
                                    "note 60 (see --kbm). Default: twelve-tone equal."));
    row.menu = MenuEntry::Choice;
    row.menuText = OPTION_TEXT("Tuning");
    row.menuGroup = true;
    row.fileEntry = OPTION_TEXT("From file…");
    row.fileFilter = OPTION_TEXT("Scala tunings (*.scl);;All files (*)");
    row.effects = Repaint;
    row.turn = [](StartOptions& o, bool on) {
        // Twelve-tone equal: the keyboard mapping goes with the tuning it placed.
        if (!on) {
            // A mapping left behind without its tuning would be the clash that ConflictIn reports
            // for "kbm", so both go together.
            o.tuning.reset();
            o.keyboardMapping.reset();
        }
    };
    // Loading another tuning leaves a keyboard mapping in place, and it then belongs to the new
    // tuning.
    row.read = [](StartOptions& o, const std::string& text) {
        return ReadScalaInto(text, ReadTuning, "a Scala tuning file (.scl)", o.tuning);
    };
    row.write = [](const StartOptions& o) { return o.tuning ? o.tuning->file : std::string(); };
    row.choices = [checks](const StartOptions& o) {
        // This entry's value is empty, which read refuses; twelve-tone equal is reached through
        // turn with off.
        std::vector<OptionChoice> choices{{OPTION_TEXT("12-tone equal"), "", {}, !o.tuning}};
        bool offered = false;
        // Without the callback nothing shipped is listed, and a tuning in use still gets its entry
        // below.
        const std::vector<ShippedTuning> tunings =
            checks->shippedTunings ? checks->shippedTunings() : std::vector<ShippedTuning>{};
        for (const ShippedTuning& shipped : tunings) {
            // Matched by the file's path as text, not by the name shown.
            const bool inUse = o.tuning && o.tuning->file == shipped.file;
            offered = offered || inUse;
            choices.push_back({shipped.name, shipped.file, {}, inUse});
        }
        // A tuning from elsewhere is added under its file name, so that the one in use has a
        // checked entry: "scales/just.scl" shows as "just.scl".
        if (o.tuning && !offered) {
            choices.push_back({FileName(o.tuning->file), o.tuning->file, {}, true});
        }
        return choices;
    };
    return row;
}

OptionRow KbmRow() {
    OptionRow row = FileValue(
        "kbm",
        OPTION_TEXT("With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at "
                    "its reference frequency, counting degrees from its middle key."),
        OPTION_TEXT("Keyboard mapping…"),
        OPTION_TEXT("Scala keyboard mappings (*.kbm);;All files (*)"),
        [](StartOptions& o, const std::string& text) {
            // A mapping is taken even while there is no tuning. ConflictIn judges the pair, so to
            // the reads it makes no difference whether --kbm or --tuning comes first.
            return ReadScalaInto(text, ReadKeyboardMapping, "a Scala keyboard mapping file (.kbm)",
                                 o.keyboardMapping);
        },
        [](const StartOptions& o) {
            return o.keyboardMapping ? o.keyboardMapping->file : std::string();
        });
    row.effects = Repaint;
    row.turn = [](StartOptions& o, bool on) {
        if (!on) {
            o.keyboardMapping.reset();
        }
    };
    return row;
}

OptionRow BendRangeRow() {
    // In bendRange 0 stands for off, and turn sets it. The write and choices that NumberChoice
    // makes treat 0 as a plain number, so both are replaced below.
    OptionRow row = NumberChoice(
        "bend-range", "SEMITONES",
        OPTION_TEXT("Send this pitch-bend range, %1 to %2, for synths that keep their own (many "
                    "bend 2 whatever they are sent): a note bends at most a quarter semitone "
                    "less, then is struck again on the key nearest to its pitch. Default: off, "
                    "half of Range."),
        OPTION_TEXT("Bend range"), &StartOptions::bendRange, FixedBendRange::Lowest,
        FixedBendRange::Highest, " of semitones", {2, 12, 24, 48},
        [](int semitones) { return "±" + std::to_string(semitones); });
    row.helpArgs = {std::to_string(FixedBendRange::Lowest),
                    std::to_string(FixedBendRange::Highest)};
    row.effects = Resend;
    // Off, the range follows the settings: an entry of its own, with no value.
    row.turn = [](StartOptions& o, bool on) {
        if (!on) {
            o.bendRange = 0;
        }
    };
    row.write = [](const StartOptions& o) {
        // Off is written as an empty text, the same value that the Off entry below has.
        return o.bendRange == 0 ? std::string() : std::to_string(o.bendRange);
    };
    // number copies the closure that NumberChoice made, before the new one takes its place.
    row.choices = [number = row.choices](const StartOptions& o) {
        std::vector<OptionChoice> choices{
            {OPTION_TEXT("Off (half of Range)"), "", {}, o.bendRange == 0}};
        for (OptionChoice& choice : number(o)) {
            // With bendRange 0, NumberChoice's list is 2, 12, 24, 48 and 0, the last added because
            // it is in use; that 0 is dropped, as the Off entry stands for it. With 12 in use the
            // four numbers are taken over and 12 is checked.
            if (choice.value != "0") {
                choices.push_back(std::move(choice));
            }
        }
        return choices;
    };
    return row;
}

// Says line where the checks send it, else on stderr.
void WarnOf(const OptionChecks& checks, const std::string& line) {
    // The callback gets the bare line; on stderr the program's name goes in front and a line break
    // behind.
    if (checks.warn) {
        checks.warn(line);
    } else {
        std::fprintf(stderr, "aerolyre: %s\n", line.c_str());
    }
}

// A preset by its name or its file, read by the table's rows onto the options; the rows given
// with it override it.
OptionRow PresetRow(const std::shared_ptr<const OptionChecks>& checks,
                    const std::vector<OptionRow>* rows) {
    // rows points to a vector that is still empty while this row is built. The read closure may
    // use it because it runs later, once the OptionTable constructor has filled the vector.
    OptionRow row = Once(Row(PresetOption, "NAME",
                             OPTION_TEXT("Start with the settings of a preset, by its name in any "
                                         "case: one saved from Options > Presets, or one that "
                                         "ships (see below); or a preset's FILE (a path with a "
                                         "\"/\" or ending in .conf). Options given beside it "
                                         "override it.")));
    row.menu = MenuEntry::Presets;
    row.menuText = OPTION_TEXT("Presets");
    row.menuGroup = true;
    row.fileEntry = OPTION_TEXT("Open file…");
    row.fileFilter = OPTION_TEXT("Presets (*.conf);;All files (*)");
    row.effects = Settings | Resend | Repaint;
    // A preset writes to options that belong to other rows, unlike a row with a field of its own;
    // the effects above are combined for the same reason.
    row.setsOthers = true;
    row.read = [checks, rows](StartOptions& o, const std::string& text) -> std::string {
        std::string file = text;
        // A path is used as it stands; other text is looked up by name. A name that is not found
        // gives the known ones in the error, as in " takes the name of a preset (A, B) or a
        // preset's file", and without presets the brackets are left out.
        if (!IsPresetFile(text)) {
            const std::vector<Preset> presets =
                checks->presets ? checks->presets() : std::vector<Preset>{};
            const std::optional<Preset> found = FindPreset(presets, text);
            if (!found) {
                std::vector<std::string> names;
                for (const Preset& preset : presets) {
                    names.push_back(preset.name);
                }
                return " takes the name of a preset" +
                       (names.empty() ? std::string() : " (" + Join(names, ", ") + ")") +
                       " or a preset's file, not " + Quoted(text);
            }
            file = found->file;
        }
        const SmallFile read = ReadSmallFile(file, SettingsFileLimit);
        // A file that cannot be read ends here, before o is handed on to be changed.
        if (!read.error.empty()) {
            return ": " + file + ": " + read.error;
        }
        // The lines that come back are passed on as warnings and do not fail the option. The
        // table's own rows do the reading, straight into o, so an option read after this one
        // replaces the preset's value.
        for (const std::string& line : ReadSettingsText(*rows, file, read.bytes, o)) {
            WarnOf(*checks, line);
        }
        return {};
    };
    // A preset leaves no name of its own in o, so there is nothing to write here, and no choice
    // below is checked.
    row.write = [](const StartOptions&) { return std::string(); };
    row.choices = [checks](const StartOptions&) {
        std::vector<OptionChoice> choices;
        for (const Preset& preset : checks->presets ? checks->presets() : std::vector<Preset>{}) {
            // The value is the file, not the name, so two presets of the same name stay apart.
            choices.push_back({preset.name, preset.file, {}, false});
        }
        return choices;
    };
    return row;
}

OptionRow KeysRow() {
    OptionRow row =
        Toggle("keys",
               OPTION_TEXT("Play with the computer's keys while the board has the keyboard focus "
                           "(it has it at the start, after a click on it, and after Esc): A W S E "
                           "D F T G Y H U J K O L P ; are the semitones up from the C of Note's "
                           "octave, Z and X move them an octave down and up, Space is the sustain "
                           "pedal. The pointer over the board bends the newest key's note and "
                           "sets its loudness."),
               OPTION_TEXT("Computer keys"), &StartOptions::keys, Keys);
    row.menuGroup = true;
    return row;
}

OptionRow MidiInRow(const std::shared_ptr<const OptionChecks>& checks) {
    OptionRow row = Row(MidiInOption, "TEXT",
                        OPTION_TEXT("Play from a MIDI keyboard: Aerolyre's MIDI input connects to "
                                    "the first MIDI source (a keyboard's port, another program's "
                                    "output) whose name contains TEXT, ignoring case. Default: no "
                                    "input."));
    row.menu = MenuEntry::Choice;
    row.menuText = OPTION_TEXT("MIDI input");
    row.menuGroup = true;
    // The choices depend on the sources present at the moment of asking, as the callback below
    // reports them.
    row.liveChoices = true;
    row.effects = MidiInput;
    row.turn = [](StartOptions& o, bool on) {
        if (!on) {
            o.midiIn.clear();
        }
    };
    row.read = [](StartOptions& o, const std::string& text) -> std::string {
        if (text.empty()) {
            return " takes a part of a MIDI source's name, not \"\"";
        }
        // Stored as given, whether or not a source fits it now; choices works out which one it
        // means.
        o.midiIn = text;
        return {};
    };
    row.write = [](const StartOptions& o) { return o.midiIn; };
    row.choices = [checks](const StartOptions& o) {
        std::vector<OptionChoice> choices{{OPTION_TEXT("Off"), "", {}, o.midiIn.empty()}};
        const std::vector<std::string> sources =
            checks->midiInputSources ? checks->midiInputSources() : std::vector<std::string>{};
        // midiIn may be a part of a name, so entries are checked by the index found, not by equal
        // text: "key" can mean "USB Keyboard". A negative index stands for no match. An empty
        // midiIn skips the search, since an empty text is part of any name.
        const int chosen = o.midiIn.empty() ? -1 : FindSourceName(sources, o.midiIn);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            choices.push_back({sources[i], sources[i], {}, static_cast<int>(i) == chosen});
        }
        // A source chosen that has gone stays in the list, checked.
        if (!o.midiIn.empty() && chosen < 0) {
            choices.push_back({o.midiIn, o.midiIn, {}, true});
        }
        return choices;
    };
    return row;
}

std::vector<OptionRow> MakeTable(const std::shared_ptr<const OptionChecks>& checks,
                                 const std::vector<OptionRow>* rows) {
    // rows is handed on to PresetRow and not looked into here: it is the very vector that this
    // result will fill.
    return {
        PortRow(),
        Once(Switch("list-ports", OPTION_TEXT("Print the MIDI outputs, one per line, and exit."),
                    &StartOptions::listPorts)),
        Toggle("labels",
               OPTION_TEXT("Name the semitone lines at the top of the board (C4 = MIDI note 60)."),
               OPTION_TEXT("Note labels"), &StartOptions::labels, Repaint),
        ScaleRow(),
        SnapRow(),
        LoudnessRow(),
        Toggle(
            "pen-pressure",
            OPTION_TEXT("With a tablet's pen, its pressure sets the loudness in the place of the "
                        "vertical position; the position still sets the pitch."),
            OPTION_TEXT("Pen pressure"), &StartOptions::penPressure, Repaint),
        Toggle(
            "mpe",
            OPTION_TEXT("Play an MPE lower zone: manager channel 1, each note on a member channel "
                        "2-16 of its own with its own bend, and on a touch screen one note per "
                        "finger."),
            OPTION_TEXT("MPE"), &StartOptions::mpe, Resend | Repaint),
        RecordRow(checks),
        SoundFontRow(checks),
        // Groups of their own at the end, rounding, then tunings: the entries above keep their
        // places in the menu, where players reach them by their order.
        RoundRow(),
        Toggle(
            "round-initial",
            OPTION_TEXT("Start each note exactly on the nearest note of the scale to where it is "
                        "pressed. With --round the note stays there until it moves; without it, "
                        "the note keeps that correction as it moves and lets it go in a slide."),
            OPTION_TEXT("Round initial"), &StartOptions::roundInitial, NoEffect),
        TuningRow(checks),
        KbmRow(),
        BendRangeRow(),
        // Two hands: the keys choose the notes, the pointer shapes them.
        KeysRow(),
        MidiInRow(checks),
        // The settings row, which is its own menu; then the settings a run starts from.
        WithHelpArgs(SettingNumber("note", "NOTE",
                                   OPTION_TEXT("Start with this base note, the Note box's %1 to "
                                               "%2, kept within the range's bounds as a typed "
                                               "one. Default: %3."),
                                   &StartOptions::note, NoteLimits),
                     {std::to_string(NoteLimits.lowest), std::to_string(NoteLimits.highest),
                      std::to_string(NoteLimits.initial)}),
        WithHelpArgs(SettingNumber("voice", "VOICE",
                                   OPTION_TEXT("Start with this voice, %1 to %2 (the General MIDI "
                                               "program plus 1). Default: %3."),
                                   &StartOptions::voice, VoiceLimits),
                     {std::to_string(VoiceLimits.lowest), std::to_string(VoiceLimits.highest),
                      std::to_string(VoiceLimits.initial)}),
        WithHelpArgs(SettingNumber("range", "SEMITONES",
                                   OPTION_TEXT("Start with this range, the board's span: an even "
                                               "number of semitones from %1 to %2. Default: %3."),
                                   &StartOptions::range, RangeLimits),
                     {std::to_string(RangeLimits.lowest), std::to_string(RangeLimits.highest),
                      std::to_string(RangeLimits.initial)}),
        WithHelpArgs(SettingNumber("channel", "CH",
                                   OPTION_TEXT("Start on this MIDI channel, %1 to %2. Default: "
                                               "%3."),
                                   &StartOptions::channel, ChannelLimits),
                     {std::to_string(ChannelLimits.lowest), std::to_string(ChannelLimits.highest),
                      std::to_string(ChannelLimits.initial)}),
        Switch("no-draw",
               OPTION_TEXT("Start with Draw unticked: playing leaves no trail on the board."),
               &StartOptions::noDraw),
        PresetRow(checks, rows),
        Once(Switch(
            NoSettingsOption,
            OPTION_TEXT("Start as the window alone does, and read and write no settings file (see "
                        "below)."),
            &StartOptions::noSettings)),
    };
}

} // namespace

// The vector lives on the heap and is filled by assignment, so the address in PresetRow's closure
// stays right even if the OptionTable object were moved. A row copied out of the table keeps the
// checks alive by itself, but the preset's row still needs the table to exist when it reads.
OptionTable::OptionTable(OptionChecks checks)
    : FChecks(std::make_shared<const OptionChecks>(std::move(checks))),
      FRows(std::make_unique<std::vector<OptionRow>>()) {
    *FRows = MakeTable(FChecks, FRows.get());
}

// Asks the callback at each call and keeps no copy; without a callback the list is empty, so
// callers need no test of their own.
std::vector<Preset> OptionTable::Presets() const {
    return FChecks->presets ? FChecks->presets() : std::vector<Preset>{};
}

void OptionTable::Warn(const std::string& line) const {
    WarnOf(*FChecks, line);
}

std::vector<ShippedTuning> OptionTable::ShippedTunings() const {
    return FChecks->shippedTunings ? FChecks->shippedTunings() : std::vector<ShippedTuning>{};
}

// Looks at the options together, so it belongs after the last one is read: before that, --kbm
// ahead of --tuning would count as a clash. The two clashes exclude each other, as one needs a
// tuning and the other its absence. The result points into a static table, so it stays valid and
// is not the caller's to free; nullptr means no clash.
const OptionConflict* ConflictIn(const StartOptions& options) {
    static const OptionConflict conflicts[] = {
        {"scale", "tuning",
         [](const StartOptions& o) { return o.tuning && !o.scale.IsChromatic(); },
         OPTION_TEXT("a tuning shows its own degrees, so the scale must stay chromatic")},
        {"kbm", "tuning", [](const StartOptions& o) { return o.keyboardMapping && !o.tuning; },
         OPTION_TEXT("a keyboard mapping places the degrees of a tuning, so it needs one")},
    };
    for (const OptionConflict& conflict : conflicts) {
        if (conflict.clash(options)) {
            return &conflict;
        }
    }
    return nullptr;
}

} // namespace aerolyre
