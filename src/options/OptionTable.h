// The start options, each declared once here: its command-line name and value, its help
// line, its entry in the Options menu, what a change of it in the menu asks of the window, and
// whether the settings file keeps it. The command line, --help, the Options menu, the window's
// handling of a change and the settings file all read this table; the values themselves live
// in StartOptions, whose initial values are the defaults.
#pragma once

#include "options/OptionText.h"
#include "options/Options.h"
#include "options/Presets.h"
#include "tuning/ShippedTunings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace aerolyre {

/// How an option appears in the Options menu.
enum class MenuEntry {
    None,   ///< on the command line only
    Toggle, ///< a check mark
    Choice, ///< a submenu of values, one checked (and an entry that asks for a file)
    File,   ///< an entry that asks for a file
    /// A submenu: Save as…, the presets (choose one to load), Delete… and an entry that asks
    /// for a file.
    Presets,
};

/// What a change of the option in the menu asks of the window, beyond giving the instrument
/// its new options.
enum OptionEffect : unsigned {
    NoEffect = 0,
    Repaint = 1u << 0, ///< the board is drawn afresh
    Resend = 1u << 1,  ///< the settings go out again
    Take = 1u << 2,    ///< recording turns on or off
    Synth = 1u << 3,   ///< the built-in synth reopens with the SoundFont
    Keys = 1u << 4,    ///< the board takes the keyboard focus, or gives it up
    /// The MIDI input connects the chosen source, or closes.
    MidiInput = 1u << 5,
    /// The settings row and the device list take the options' values (a preset), and the
    /// built-in synth the SoundFont when it changed.
    Settings = 1u << 6,
};

/// The options whose names the program and the window use.
inline constexpr const char* PortOption = "port";
inline constexpr const char* MidiInOption = "midi-in";
inline constexpr const char* PresetOption = "preset";
inline constexpr const char* NoSettingsOption = "no-settings";

/// One value offered in a choice's submenu.
struct OptionChoice {
    std::string text;     ///< as the menu shows it
    std::string value;    ///< as the command line writes it
    std::string submenu;  ///< a submenu of the choice's own that holds it; empty: none
    bool checked = false; ///< the value in use
};

struct OptionRow {
    std::string name;      ///< on the command line: --name
    std::string valueName; ///< the value's name in --help ("PERCENT"); empty for a switch
    /// The help line, with %1, %2... where helpArgs go: values and names, never translated.
    std::string help;
    std::vector<std::string> helpArgs;
    MenuEntry menu = MenuEntry::None;
    std::string menuText;
    bool menuGroup = false; ///< a separator goes before it in the menu
    std::string menuAction; ///< an action entry that follows it ("Save MIDI File")
    std::string fileFilter; ///< a file entry's filter for the file dialog
    /// A choice's last entry, which asks for a file ("From file…"); empty: none.
    std::string fileEntry;
    unsigned effects = NoEffect;
    /// Kept in the settings file and in presets; what runs once (--list-ports, --record,
    /// --preset, --no-settings) is not.
    bool remembered = true;
    /// Sets other options (a preset): the command line reads it before the others given,
    /// which then override it.
    bool setsOthers = false;

    /// A switch or a toggle: whether it is on, and turning it on or off. A choice whose
    /// offered value is empty turns the option off with it.
    std::function<bool(const StartOptions&)> isOn;
    std::function<void(StartOptions&, bool on)> turn;
    /// A value: reads text into options. Empty on success, else why not, as the text that
    /// follows "--name" in the error line (" takes a whole number from 0 to 100, not \"x\"");
    /// options then stay as they were.
    std::function<std::string(StartOptions&, const std::string& text)> read;
    /// A value as the command line writes it; empty when the option is off (which turn, when
    /// set, makes it again).
    std::function<std::string(const StartOptions&)> write;
    /// A choice: the values offered, for the options as they are; a value given on the
    /// command line that the menu does not offer is offered too.
    std::function<std::vector<OptionChoice>(const StartOptions&)> choices;
    /// A choice whose values change while the program runs (the MIDI sources): the menu
    /// lists them afresh each time their submenu opens, and not before.
    bool liveChoices = false;
};

/// An option that every run has beside the table's rows, which ends the program at once.
struct FixedOption {
    char shortName; ///< on the command line: -h
    const char* name;
    const char* help;
};

/// -h/--help and -v/--version, as --help and the manual page list them, before the rows.
/// The row's help line in English with its helpArgs in place of %1, %2... (up to %9), as
/// --help prints it without a translation.
std::string FilledHelp(const OptionRow& row);

extern const FixedOption HelpOption;
extern const FixedOption VersionOption;

/// Two options that cannot be set together as they are.
struct OptionConflict {
    std::string first;  ///< one option's name
    std::string second; ///< the other's
    bool (*clash)(const StartOptions&) = nullptr;
    std::string why; ///< "a tuning shows its own degrees, ...", to follow the names
};

/// The first conflict that options hold, if any. The command line refuses such options as a
/// bad command line; the Options menu refuses the choice that would make one, keeping the
/// options as they were.
const OptionConflict* ConflictIn(const StartOptions& options);

/// Checks of a value that only the layers above can make: whether FluidSynth takes a file as
/// a SoundFont, whether a take can be written to a file. Each returns empty for a good value,
/// else why not, as the text that follows "--name". Unset, a value passes. And what only they
/// can find: the tunings that ship with the program (unset: none) and their folder, the MIDI
/// sources there are now, by full name (unset: none), the presets (the player's and those that
/// ship; unset: none, and only a preset's file is found), where the settings file lies (for
/// --help), and where a line about a file that did not read wholly goes (unset: stderr).
struct OptionChecks {
    std::function<std::string(const std::string& file)> soundFont;
    std::function<std::string(const std::string& file)> record;
    std::function<std::vector<ShippedTuning>()> shippedTunings;
    std::string shippedTuningFolder;
    std::function<std::vector<Preset>()> presets;
    std::string settingsFile;
    std::function<void(const std::string& line)> warn;
    std::function<std::vector<std::string>()> midiInputSources;
};

/// Every option, in the order of --help and of the Options menu, with the checks of the
/// program that reads them.
class OptionTable {
public:
    explicit OptionTable(OptionChecks checks = {});

    const std::vector<OptionRow>& Rows() const { return *FRows; }
    /// The tunings that ship with the program, as the checks find them (none without).
    std::vector<ShippedTuning> ShippedTunings() const;
    const std::string& ShippedTuningFolder() const { return FChecks->shippedTuningFolder; }
    /// The presets, as the checks find them now (none without).
    std::vector<Preset> Presets() const;
    /// Where the settings file lies; empty when the checks do not say.
    const std::string& SettingsFile() const { return FChecks->settingsFile; }
    /// Says line ("FILE:LINE: reason") where the checks send it, else on stderr.
    void Warn(const std::string& line) const;

private:
    std::shared_ptr<const OptionChecks> FChecks;
    // Apart, so that the preset's row can read a preset by the other rows wherever the table
    // goes.
    std::unique_ptr<std::vector<OptionRow>> FRows;
};

} // namespace aerolyre
