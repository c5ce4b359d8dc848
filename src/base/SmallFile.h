// A small file read whole without ever waiting on it: a pipe, a device or a folder under the
// name is refused before anything is read from it, and so is a file beyond a size. Plain C++:
// no Qt.
#pragma once

#include <cstddef>
#include <string>

namespace aerolyre {

struct SmallFile {
    std::string bytes;
    /// Empty when the file was read; else why not: the system's reason ("Permission denied",
    /// "Is a directory"), "not a regular file" or "larger than N".
    std::string error;
    /// There is no file of that name (error says so too).
    bool missing = false;
    /// The file holds more than the limit (error says so too).
    bool tooLarge = false;
    /// Which file was read (device, inode, size and time of change), to tell later whether
    /// another file has taken its place; empty when none was read.
    std::string stamp;
};

/// Reads the regular file at path if it holds at most limit bytes.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);

/// The stamp of the file at path now, as ReadSmallFile gives it; empty when there is none.
std::string FileStamp(const std::string& path);

/// A size as messages say it: "1 MiB", "2 KiB", "300 bytes".
std::string SizeText(std::size_t bytes);

} // namespace aerolyre
