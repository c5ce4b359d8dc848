// The INI form of a settings file as QSettings writes it: "key=value" lines under [General]
// (or before any section, as a file written by hand may have them), ";" before a comment,
// values between double quotes when they hold a comma, a semicolon or spaces at either end,
// and backslash escapes (\" \\ \t \n \xHHHH). Every line that does not read is said with its
// number and skipped. Plain C++: no Qt.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace aerolyre {

/// One "key=value" line. Keys under a section other than [General] come as "SECTION/key",
/// as QSettings names them ([%General] is the section named General).
struct IniEntry {
    int line = 0; ///< counted from 1
    std::string key;
    std::string value; ///< unescaped
};

/// A line that does not read, and why ("bytes that are no text", "no \"=\" ...").
struct IniProblem {
    int line = 0;
    std::string reason;
};

struct IniText {
    std::vector<IniEntry> entries; ///< in the file's order
    std::vector<IniProblem> problems;
};

/// Reads text: empty lines and comments (";", and "#" that people write) are skipped; a line
/// that holds bytes that are no UTF-8 text, or control characters other than a tab, is a
/// problem as a whole.
IniText ReadIni(std::string_view text);

/// The unescaped value of the text after "=", or why it does not read (a list, an escape that
/// does not read, a quote not closed). Empty why on success.
std::string UnescapedIniValue(std::string_view text, std::string& why);

/// value as QSettings writes it after "=".
std::string EscapedIniValue(std::string_view value);

/// A whole file: "[General]", then "key=value" for each pair in order.
std::string WriteIni(const std::vector<std::pair<std::string, std::string>>& values);

} // namespace aerolyre
