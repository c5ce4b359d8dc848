/*
 * Leaves the reading to ReadSmallFile and moves its bytes into content only when it reports no
 * error.
 */
#include "base/RegularFile.h"

#include "base/SmallFile.h"

namespace aerolyre {

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& content) {
    SmallFile file = ReadSmallFile(path, maxBytes);
    if (file.error.empty()) {
        content = std::move(file.bytes);
    }
    return file.error;
}

} // namespace aerolyre
