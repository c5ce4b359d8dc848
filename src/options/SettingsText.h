// The options as a settings file (or a preset) holds them: one "key=value" line for each
// option that is remembered, the key its long name and the value as the command line writes
// it (a switch "true" or "false", an option that is off empty), in the INI form that QSettings
// writes. Read back, a file sets what it names and leaves the rest; each line that does not
// read is said as "FILE:LINE: reason" and skipped, and the rest is used. Plain C++: no Qt.
#pragma once

#include "options/OptionTable.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace aerolyre {

/// The most lines about one file that does not read wholly; one more line counts the rest.
inline constexpr std::size_t MostLinesReported = 20;

/// row's value in options as a settings file holds it.
std::string KeptValue(const OptionRow& row, const StartOptions& options);

/// Reads value, as KeptValue writes it, into options for row. Empty on success, else why not,
/// as the text that follows the option's name (" takes true or false, not \"x\""); options
/// then stay as they were.
std::string ReadKeptValue(const OptionRow& row, const std::string& value, StartOptions& options);

/// Gives to the value of row that from has. Empty on success, else why not (a file that no
/// longer reads); to then stays as it was.
std::string CopyOption(const OptionRow& row, const StartOptions& from, StartOptions& to);

/// Every remembered option of rows, in their order, as key and value.
std::vector<std::pair<std::string, std::string>> KeptSettings(const std::vector<OptionRow>& rows,
                                                              const StartOptions& options);

/// The whole text of a settings file that keeps options.
std::string SettingsFileText(const std::vector<OptionRow>& rows, const StartOptions& options);

/// Reads text, a settings file or a preset named file in the lines it returns, onto options:
/// each option it names, in the order of rows, so that a tuning goes before its keyboard
/// mapping. A key that is not the name of a remembered option, a value the option does not
/// take, a value that would go against another option (as the Options menu refuses it), a key
/// given again (the last one holds) and a line that does not read at all are skipped, each
/// said as "FILE:LINE: reason", by line, at most MostLinesReported of them. A "name" line (a
/// preset's name) sets nothing.
std::vector<std::string> ReadSettingsText(const std::vector<OptionRow>& rows,
                                          const std::string& file, std::string_view text,
                                          StartOptions& options);

} // namespace aerolyre
