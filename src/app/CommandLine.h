// The command line: --help, --version, and the start options. A bad value is one line
// naming the option and what it accepts, and exit status 2.
#pragma once

#include "base/Options.h"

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

/// Reads arguments (the program's name first). Files named are checked here: a SoundFont
/// that cannot be read is a bad command line.
CommandLine ParseCommandLine(const QStringList& arguments);

/// Empty when path names a regular file that can be read, else the system's reason.
std::string UnreadableFileReason(const std::string& path);

/// Empty when the built-in synth can take file as its SoundFont, else why not, as a sentence
/// without its final stop that names the file: for the command line and the Options menu.
std::string SoundFontProblem(const std::string& file);

/// Sets the checks of the option table that need FluidSynth and the recorder: a SoundFont
/// file, a take's file. Safe to call more than once.
void InstallValueChecks();

/// Exit status of a bad command line, and of a --port that matches no device.
inline constexpr int BadCommandLineStatus = 2;

} // namespace aerolyre
