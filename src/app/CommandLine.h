// The command line: --help, --version, and the start options. A bad value is one line
// naming the option and what it accepts, and exit status 2.
#pragma once

#include "options/OptionTable.h"

#include <QStringList>

#include <string>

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
};

/// Reads arguments (the program's name first) by table, whose checks look at the files named:
/// a SoundFont that cannot be read is a bad command line.
CommandLine ParseCommandLine(const OptionTable& table, const QStringList& arguments);

/// Exit status of a bad command line, and of a --port that matches no device.
inline constexpr int BadCommandLineStatus = 2;

} // namespace aerolyre
