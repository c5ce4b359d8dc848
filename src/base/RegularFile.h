// Reading a file that a user names, safely: only a regular file, and only up to a size limit,
// so that a FIFO cannot block the program and a device such as /dev/zero cannot fill its
// memory. Plain C++: no Qt.
#pragma once

#include <cstddef>
#include <string>

namespace aerolyre {

/// Reads the regular file at path (symbolic links followed) whole into content. Empty on
/// success; else the reason, and content is left as it was: the system's reason (such as
/// "No such file or directory", "Is a directory"), "not a regular file" for a FIFO, a device
/// or a socket, or "larger than N MiB" (KiB, bytes) for a file of more than maxBytes. A FIFO
/// is opened without waiting for a writer and never read.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& content);

} // namespace aerolyre
