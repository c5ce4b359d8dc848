// Where the files that ship with the program lie: a path relative to the running program's
// own folder, so that an installed program and one in the build tree each find their own.
// Plain C++: no Qt.
#pragma once

#include <string>

namespace aerolyre {

/// relative taken from the running program's folder, normalised. Empty when where the program
/// lies cannot be told; the reason then goes to the platform log under topic.
std::string BesideProgram(const std::string& relative, const std::string& topic);

} // namespace aerolyre
