// Where a take from the Options menu lives until it is saved: a file of this process's own in
// the temporary folder ($TMPDIR, else /tmp).
#pragma once

#include <string>

namespace aerolyre {

/// The scratch take's file name.
std::string ScratchTakeFile();

} // namespace aerolyre
