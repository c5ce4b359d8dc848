#include "options/OptionTable.h"

#include "base/PlainText.h"
#include "midi/DeviceNames.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace aerolyre {

namespace {

std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string joined;
    for (const std::string& item : items) {
        joined += (joined.empty() ? "" : separator) + item;
    }
    return joined;
}

// Reads a whole number from low to high into value; else the error, which says that the option
// takes such a number (of unit, when given).
std::string ReadWholeNumber(const std::string& text, int low, int high, const char* unit,
                            int& value) {
    const std::optional<long long> number = WholeNumberOf(text);
    if (!number || *number < low || *number > high) {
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
    ReadResult<T> result = read(file);
    if (!result.value) {
        return ": " + result.error;
    }
    value = std::move(result.value);
    return {};
}

// The offered values of a number, and the one in use when it is not among them.
std::vector<OptionChoice> NumberChoices(std::vector<int> offered, int current,
                                        std::string (*text)(int)) {
    if (std::find(offered.begin(), offered.end(), current) == offered.end()) {
        offered.push_back(current);
    }
    std::vector<OptionChoice> choices;
    for (const int value : offered) {
        choices.push_back({text(value), std::to_string(value), {}, value == current});
    }
    return choices;
}

// The file's own name, without its folder.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// An option that is on or off, on the command line (a switch) and in the menu (a toggle).
OptionRow Toggle(const char* name, const char* help, const char* menuText,
                 bool StartOptions::*field, unsigned effects) {
    OptionRow row;
    row.name = name;
    row.help = help;
    row.menu = MenuEntry::Toggle;
    row.menuText = menuText;
    row.effects = effects;
    row.isOn = [field](const StartOptions& o) { return o.*field; };
    row.turn = [field](StartOptions& o, bool on) { o.*field = on; };
    return row;
}

// What the program's check of a value says: empty when it passes, or when there is none.
std::string Checked(const std::function<std::string(const std::string&)>& check,
                    const std::string& text) {
    return check ? check(text) : std::string();
}

std::vector<OptionRow> MakeTable(const std::shared_ptr<const OptionChecks>& checks) {
    std::vector<OptionRow> rows;

    OptionRow port;
    port.name = "port";
    port.valueName = "TEXT";
    port.help = std::string("Start on the first MIDI output whose name contains TEXT, ignoring "
                            "case (see --list-ports). Default: the built-in synth, \"") +
                DefaultPortName + "\".";
    port.read = [](StartOptions& o, const std::string& text) -> std::string {
        if (text.empty()) {
            return " takes a part of a device's name (see --list-ports), not \"\"";
        }
        o.port = text;
        return {};
    };
    port.write = [](const StartOptions& o) { return o.port; };
    rows.push_back(port);

    OptionRow listPorts;
    listPorts.name = "list-ports";
    listPorts.help = "Print the MIDI outputs, one per line, and exit.";
    listPorts.isOn = [](const StartOptions& o) { return o.listPorts; };
    listPorts.turn = [](StartOptions& o, bool on) { o.listPorts = on; };
    rows.push_back(listPorts);

    rows.push_back(Toggle("labels",
                          "Name the semitone lines at the top of the board (C4 = MIDI note 60).",
                          "Note labels", &StartOptions::labels, Repaint));

    OptionRow scale;
    scale.name = "scale";
    scale.valueName = "ROOT-MODE";
    scale.help = "Show the notes of a scale; the others' lines are drawn faint. ROOT is one of " +
                 Join(Scale::RootSpellings(), " ") + "; MODE one of " +
                 Join(Scale::ModeNames(), ", ") + ". Default: C-chromatic.";
    scale.menu = MenuEntry::Choice;
    scale.menuText = "Scale";
    scale.effects = Repaint;
    scale.read = [](StartOptions& o, const std::string& text) -> std::string {
        const std::optional<Scale> parsed = Scale::Parse(text);
        if (!parsed) {
            return " takes ROOT-MODE, such as C-major or F#-dorian (see --help), not " +
                   Quoted(text);
        }
        o.scale = *parsed;
        return {};
    };
    scale.write = [](const StartOptions& o) { return o.scale.Name(); };
    scale.choices = [](const StartOptions& o) {
        // The roots in a submenu of their own, each with the mode in use; then the modes.
        std::vector<OptionChoice> choices;
        const std::vector<std::string>& roots = Scale::RootNames();
        const std::vector<std::string>& modes = Scale::ModeNames();
        const std::string mode = modes[static_cast<std::size_t>(o.scale.Mode())];
        for (std::size_t i = 0; i < roots.size(); ++i) {
            choices.push_back(
                {roots[i], roots[i] + "-" + mode, "Root", static_cast<int>(i) == o.scale.Root()});
        }
        const std::string root = roots[static_cast<std::size_t>(o.scale.Root())];
        for (std::size_t i = 0; i < modes.size(); ++i) {
            choices.push_back(
                {modes[i], root + "-" + modes[i], {}, static_cast<int>(i) == o.scale.Mode()});
        }
        return choices;
    };
    rows.push_back(scale);

    OptionRow snap;
    snap.name = "snap";
    snap.valueName = "PERCENT";
    snap.help = "Pull each pitch towards the nearest note of the scale (or degree of the "
                "tuning): 0 (off, the default) to 100 (from note to note).";
    snap.menu = MenuEntry::Choice;
    snap.menuText = "Snap";
    snap.effects = Repaint;
    snap.read = [](StartOptions& o, const std::string& text) {
        return ReadWholeNumber(text, 0, 100, "", o.snapPercent);
    };
    snap.write = [](const StartOptions& o) { return std::to_string(o.snapPercent); };
    snap.choices = [](const StartOptions& o) {
        return NumberChoices({0, 25, 50, 75, 100}, o.snapPercent, [](int percent) {
            return percent == 0 ? std::string("Off") : std::to_string(percent) + " %";
        });
    };
    rows.push_back(snap);

    OptionRow loudness;
    loudness.name = "loudness";
    loudness.valueName = "TARGET";
    loudness.help = "Where the vertical position's loudness goes: cc11 (expression, the "
                    "default), cc7 (volume), cc74 (brightness), pressure (channel pressure), "
                    "velocity (the note-on's, at the press only) or none.";
    loudness.menu = MenuEntry::Choice;
    loudness.menuText = "Loudness";
    loudness.effects = Repaint;
    loudness.read = [](StartOptions& o, const std::string& text) -> std::string {
        const std::optional<LoudnessTarget> target = ParseLoudnessTarget(text);
        if (!target) {
            return " takes one of " + Join(LoudnessTargetNames(), ", ") + ", not " + Quoted(text);
        }
        o.loudness = *target;
        return {};
    };
    loudness.write = [](const StartOptions& o) { return LoudnessTargetName(o.loudness); };
    loudness.choices = [](const StartOptions& o) {
        std::vector<OptionChoice> choices;
        for (const std::string& name : LoudnessTargetNames()) {
            choices.push_back({name, name, {}, name == LoudnessTargetName(o.loudness)});
        }
        return choices;
    };
    rows.push_back(loudness);

    rows.push_back(Toggle("pen-pressure",
                          "With a tablet's pen, its pressure sets the loudness in the place of "
                          "the vertical position; the position still sets the pitch.",
                          "Pen pressure", &StartOptions::penPressure, Repaint));

    rows.push_back(Toggle("mpe",
                          "Play an MPE lower zone: manager channel 1, each note on a member "
                          "channel 2-16 of its own with its own bend, and on a touch screen one "
                          "note per finger.",
                          "MPE", &StartOptions::mpe, Resend | Repaint));

    OptionRow record;
    record.name = "record";
    record.valueName = "FILE";
    record.help = "Record everything sent to the output, from start to exit, into FILE as a "
                  "Standard MIDI File (\".mid\" is added to a name without a suffix).";
    record.menu = MenuEntry::Toggle;
    record.menuText = "Record";
    record.menuGroup = true;
    record.menuAction = "Save MIDI File";
    record.effects = Take;
    record.isOn = [](const StartOptions& o) { return o.recording; };
    record.turn = [](StartOptions& o, bool on) { o.recording = on; };
    record.read = [checks](StartOptions& o, const std::string& text) -> std::string {
        if (text.empty()) {
            return " takes the name of the file to record into, not \"\"";
        }
        if (std::string why = Checked(checks->record, text); !why.empty()) {
            return why;
        }
        o.record = text;
        o.recording = true;
        return {};
    };
    record.write = [](const StartOptions& o) { return o.record; };
    rows.push_back(record);

    OptionRow soundFont;
    soundFont.name = "soundfont";
    soundFont.valueName = "FILE";
    soundFont.help = "Play the built-in synth with this SoundFont (.sf2 or .sf3) instead of the "
                     "one it finds.";
    soundFont.menu = MenuEntry::File;
    soundFont.menuText = "SoundFont…";
    soundFont.menuGroup = true;
    soundFont.fileFilter = "SoundFonts (*.sf2 *.sf3);;All files (*)";
    soundFont.effects = Synth;
    soundFont.read = [checks](StartOptions& o, const std::string& text) -> std::string {
        if (std::string why = Checked(checks->soundFont, text); !why.empty()) {
            return why;
        }
        o.soundFont = text;
        return {};
    };
    soundFont.write = [](const StartOptions& o) { return o.soundFont; };
    rows.push_back(soundFont);

    // Groups of their own at the end, rounding, then tunings: the entries above keep their
    // places in the menu, where players reach them by their order.
    OptionRow round;
    round.name = "round";
    round.valueName = "MS";
    round.help = "While a note is held, round it to the nearest note of the scale (or degree of "
                 "the tuning) over time, keeping its vibrato: the centre of what is played drifts "
                 "to the note with this time constant in milliseconds, 0 (off, the default) or 1 "
                 "to 2000. Slides pass through every pitch. Applies from the next note.";
    round.menu = MenuEntry::Choice;
    round.menuText = "Round";
    round.menuGroup = true;
    round.read = [](StartOptions& o, const std::string& text) {
        return ReadWholeNumber(text, 0, 2000, " of milliseconds", o.roundMs);
    };
    round.write = [](const StartOptions& o) { return std::to_string(o.roundMs); };
    round.choices = [](const StartOptions& o) {
        return NumberChoices({0, 50, 100, 200, 400, 800}, o.roundMs, [](int ms) {
            return ms == 0 ? std::string("Off") : std::to_string(ms) + " ms";
        });
    };
    rows.push_back(round);

    rows.push_back(Toggle("round-initial",
                          "Start each note exactly on the nearest note of the scale to where it "
                          "is pressed. With --round the note stays there until it moves; without "
                          "it, the note keeps that correction as it moves and lets it go in a "
                          "slide.",
                          "Round initial", &StartOptions::roundInitial, NoEffect));

    OptionRow tuning;
    tuning.name = "tuning";
    tuning.valueName = "FILE";
    tuning.help = "Play in the tuning of a Scala file (.scl): the board shows its degrees and the "
                  "snap aims at them. Degree 0 lies on MIDI note 60 (see --kbm). Default: "
                  "twelve-tone equal.";
    tuning.menu = MenuEntry::Choice;
    tuning.menuText = "Tuning";
    tuning.menuGroup = true;
    tuning.fileEntry = "From file…";
    tuning.fileFilter = "Scala tunings (*.scl);;All files (*)";
    tuning.effects = Repaint;
    tuning.turn = [](StartOptions& o, bool on) {
        // Twelve-tone equal: the keyboard mapping goes with the tuning it placed.
        if (!on) {
            o.tuning.reset();
            o.keyboardMapping.reset();
        }
    };
    tuning.read = [](StartOptions& o, const std::string& text) {
        return ReadScalaInto(text, ReadTuning, "a Scala tuning file (.scl)", o.tuning);
    };
    tuning.write = [](const StartOptions& o) { return o.tuning ? o.tuning->file : std::string(); };
    tuning.choices = [checks](const StartOptions& o) {
        std::vector<OptionChoice> choices{{"12-tone equal", "", {}, !o.tuning}};
        bool offered = false;
        const std::vector<ShippedTuning> tunings =
            checks->shippedTunings ? checks->shippedTunings() : std::vector<ShippedTuning>{};
        for (const ShippedTuning& shipped : tunings) {
            const bool inUse = o.tuning && o.tuning->file == shipped.file;
            offered = offered || inUse;
            choices.push_back({shipped.name, shipped.file, {}, inUse});
        }
        if (o.tuning && !offered) {
            choices.push_back({FileName(o.tuning->file), o.tuning->file, {}, true});
        }
        return choices;
    };
    rows.push_back(tuning);

    OptionRow kbm;
    kbm.name = "kbm";
    kbm.valueName = "FILE";
    kbm.help = "With --tuning, a Scala keyboard mapping (.kbm): its reference key sounds at its "
               "reference frequency, counting degrees from its middle key.";
    kbm.menu = MenuEntry::File;
    kbm.menuText = "Keyboard mapping…";
    kbm.fileFilter = "Scala keyboard mappings (*.kbm);;All files (*)";
    kbm.effects = Repaint;
    kbm.read = [](StartOptions& o, const std::string& text) {
        return ReadScalaInto(text, ReadKeyboardMapping, "a Scala keyboard mapping file (.kbm)",
                             o.keyboardMapping);
    };
    kbm.write = [](const StartOptions& o) {
        return o.keyboardMapping ? o.keyboardMapping->file : std::string();
    };
    rows.push_back(kbm);

    OptionRow bendRange;
    bendRange.name = "bend-range";
    bendRange.valueName = "SEMITONES";
    bendRange.help = "Send this pitch-bend range, 1 to 96, for synths that keep their own (many "
                     "bend 2 whatever they are sent): a note bends at most a quarter semitone "
                     "less, then is struck again on the key nearest to its pitch. Default: off, "
                     "half of Range.";
    bendRange.menu = MenuEntry::Choice;
    bendRange.menuText = "Bend range";
    bendRange.effects = Resend;
    bendRange.turn = [](StartOptions& o, bool on) {
        if (!on) {
            o.bendRange = 0;
        }
    };
    bendRange.read = [](StartOptions& o, const std::string& text) {
        return ReadWholeNumber(text, LowestBendRange, HighestBendRange, " of semitones",
                               o.bendRange);
    };
    bendRange.write = [](const StartOptions& o) { return std::to_string(o.bendRange); };
    bendRange.choices = [](const StartOptions& o) {
        std::vector<OptionChoice> choices{{"Off (half of Range)", "", {}, o.bendRange == 0}};
        std::vector<int> offered{2, 12, 24, 48};
        if (o.bendRange > 0 &&
            std::find(offered.begin(), offered.end(), o.bendRange) == offered.end()) {
            offered.push_back(o.bendRange);
        }
        for (const int semitones : offered) {
            choices.push_back({"±" + std::to_string(semitones),
                               std::to_string(semitones),
                               {},
                               semitones == o.bendRange});
        }
        return choices;
    };
    rows.push_back(bendRange);

    return rows;
}

} // namespace

OptionTable::OptionTable(OptionChecks checks)
    : FChecks(std::make_shared<const OptionChecks>(std::move(checks))), FRows(MakeTable(FChecks)) {}

std::vector<ShippedTuning> OptionTable::ShippedTunings() const {
    return FChecks->shippedTunings ? FChecks->shippedTunings() : std::vector<ShippedTuning>{};
}

const OptionConflict* ConflictIn(const StartOptions& options) {
    static const OptionConflict conflicts[] = {
        {"scale", "tuning",
         [](const StartOptions& o) { return o.tuning && !o.scale.IsChromatic(); },
         "a tuning shows its own degrees, so the scale must stay chromatic"},
        {"kbm", "tuning", [](const StartOptions& o) { return o.keyboardMapping && !o.tuning; },
         "a keyboard mapping places the degrees of a tuning, so it needs one"},
    };
    for (const OptionConflict& conflict : conflicts) {
        if (conflict.clash(options)) {
            return &conflict;
        }
    }
    return nullptr;
}

} // namespace aerolyre
