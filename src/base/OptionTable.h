// The start options, each declared once here: its command-line name and value, its help
// line, its entry in the Options menu, and what a change of it in the menu asks of the
// window. The command line, --help, the Options menu and the window's handling of a change
// all read this table; the values themselves live in StartOptions, whose initial values are
// the defaults.
#pragma once

#include "base/Options.h"

#include <functional>
#include <string>
#include <vector>

namespace aerolyre {

/// How an option appears in the Options menu.
enum class MenuEntry {
    None,   ///< on the command line only
    Toggle, ///< a check mark
    Choice, ///< a submenu of values, one checked
    File,   ///< an entry that asks for a file
};

/// What a change of the option in the menu asks of the window, beyond giving the instrument
/// its new options.
enum OptionEffect : unsigned {
    NoEffect = 0,
    Repaint = 1u << 0, ///< the board is drawn afresh
    Resend = 1u << 1,  ///< the settings go out again
    Take = 1u << 2,    ///< recording turns on or off
    Synth = 1u << 3,   ///< the built-in synth reopens with the SoundFont
};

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
    std::string help;
    MenuEntry menu = MenuEntry::None;
    std::string menuText;
    bool menuGroup = false; ///< a separator goes before it in the menu
    std::string menuAction; ///< an action entry that follows it ("Save MIDI File")
    std::string fileFilter; ///< a file entry's filter for the file dialog
    unsigned effects = NoEffect;

    /// A switch or a toggle: whether it is on, and turning it on or off.
    std::function<bool(const StartOptions&)> isOn;
    std::function<void(StartOptions&, bool on)> turn;
    /// A value: reads text into options. Empty on success, else why not, as the text that
    /// follows "--name" in the error line (" takes a whole number from 0 to 100, not \"x\"");
    /// options then stay as they were.
    std::string (*read)(StartOptions&, const std::string& text) = nullptr;
    /// A value as the command line writes it.
    std::string (*write)(const StartOptions&) = nullptr;
    /// A choice: the values offered, for the options as they are; a value given on the
    /// command line that the menu does not offer is offered too.
    std::vector<OptionChoice> (*choices)(const StartOptions&) = nullptr;
};

/// Every option, in the order of --help and of the Options menu.
const std::vector<OptionRow>& OptionTable();

/// Checks of a value that only the layers above can make: whether FluidSynth takes a file as
/// a SoundFont, whether a take can be written to a file. Each returns empty for a good value,
/// else why not, as the text that follows "--name". Unset, a value passes. The program sets
/// them before any option is read.
struct OptionChecks {
    std::function<std::string(const std::string& file)> soundFont;
    std::function<std::string(const std::string& file)> record;
};
OptionChecks& ValueChecks();

} // namespace aerolyre
