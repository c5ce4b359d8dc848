// The name of a file the program saves into the current directory: "Aerolyre_", the local date
// and time as yyyymmdd_hhmmss, and the suffix (".bmp", ".mid"). Two saves within the same second
// get the same name. Plain C++: no Qt.
#pragma once

#include <string>

namespace aerolyre {

std::string SavedFileName(const std::string& suffix);

} // namespace aerolyre
