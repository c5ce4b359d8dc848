/*
 * Finds out by trying: opens the file and reads one byte, since a file can open and still fail to
 * read.
 */
#include "base/ReadableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace aerolyre {

std::string UnreadableFileReason(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return std::strerror(EISDIR);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    // An empty file counts as readable: fgetc gives EOF, but feof is set.
    const bool read = std::fgetc(file) != EOF || std::feof(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int readError = errno;
    std::fclose(file);
    return read ? std::string() : std::strerror(readError);
}

} // namespace aerolyre
