// Whether a file can be read, said as the system says it. Plain C++: no Qt.
#pragma once

#include <string>

namespace aerolyre {

/// Empty when path names a regular file that can be read, else the system's reason.
std::string UnreadableFileReason(const std::string& path);

} // namespace aerolyre
