// The command line: --help, --version, and the start options, read onto the settings a run
// starts from. A bad value is one line naming the option and what it accepts, and exit
// status 2.
#pragma once

#include "app/Translations.h"
#include "options/OptionTable.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace aerolyre {

struct CommandLine {
    /// Set when the program ends here: --help and --version (0) or a bad command line (2).
    bool exits = false;
    int exitStatus = 0;
    /// For standard output (help, version) and standard error (the error line), each
    /// ending with a line break when not empty.
    std::string output;
    std::string error;

    StartOptions options;
    /// The options given, by name: a preset first, then in the table's order.
    std::vector<std::string> given;
    /// For standard error when the program goes on: a setting that gave way to an option
    /// given, each line ending with a line break.
    std::string warnings;
};

/// What the options start from before the command line's: the settings file's, unless
/// noSettings (--no-settings was given).
using StartingOptions = std::function<StartOptions(bool noSettings)>;

/// Reads arguments (the program's name first) by table, whose checks look at the files named:
/// a SoundFont that cannot be read is a bad command line. The options given go onto what
/// start gives (the defaults when unset), which runs once, after --help and --version and
/// before any value is read; a preset goes first and the other options given override it. A
/// setting of the file or the preset that cannot go together with an option given gives way
/// to it (back to its default), said in warnings. --help is in the language of translations
/// (English when null); the error lines stay English.
CommandLine ParseCommandLine(const OptionTable& table, const QStringList& arguments,
                             const StartingOptions& start = {},
                             const Translations* translations = nullptr);

/// Exit status of a bad command line, and of a --port that matches no device.
inline constexpr int BadCommandLineStatus = 2;

} // namespace aerolyre
