// UTF-8 text as device names need it.
#pragma once

#include <cstddef>
#include <string>

namespace aerolyre {

/// The first maxChars characters (code points) of UTF-8 text; the whole text when it is
/// shorter. A character is never cut in the middle.
std::string CutToChars(const std::string& text, std::size_t maxChars);

} // namespace aerolyre
