// The text of Scala's files (.scl tunings, .kbm keyboard mappings): lines that begin with "!"
// are comments; every other line counts, each with its number in the file so that an error
// can name it. Plain C++: no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

/// A value read from a file, or why not: "FILE:LINE: reason", or "FILE: reason" when the file
/// itself cannot be read. What the reason shows of the file is Quoted: plain text on one line,
/// cut when long.
template <typename T> struct ReadResult {
    std::optional<T> value;
    std::string error;
};

/// One line that is no comment, without its line break (nor a carriage return before it).
struct ScalaLine {
    int number = 0; ///< counted from 1 over every line of the file, comments included
    std::string text;
};

struct ScalaText {
    std::string file; ///< as named, for error lines
    std::vector<ScalaLine> lines;
    /// The number the line after the last one would have: where something missing was due.
    int end = 1;

    /// "FILE:LINE: reason".
    std::string At(int line, const std::string& reason) const;
};

/// Splits text into its lines that are no comments.
ScalaText SplitScalaText(std::string_view text, const std::string& file);

/// The most a Scala file may hold: 4 MiB. A tuning takes a line per degree, so this is
/// hundreds of thousands of degrees; no real tuning comes close, and what is larger is no
/// tuning (a device such as /dev/zero, a file given by mistake).
inline constexpr std::size_t MaxScalaFileBytes = 4 * 1024 * 1024;

/// Reads file whole when it is a regular file of at most MaxScalaFileBytes (see
/// ReadRegularFile). Empty on success, else "FILE: reason": the system's reason, "not a regular
/// file" or "larger than 4 MiB".
std::string ReadScalaFile(const std::string& file, std::string& text);

/// The first word of line: spaces and tabs before it skipped, ending at the next space or tab.
std::string_view FirstWord(std::string_view line);

} // namespace aerolyre
