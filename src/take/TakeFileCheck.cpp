#include "take/TakeFileCheck.h"

#include "take/MidiRecorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

std::string UnwritableTakeReason(const std::string& file) {
    const std::filesystem::path path(file);
    if (!path.has_filename()) {
        return std::strerror(EISDIR); // "dir/": a folder's name, no file's
    }
    // The recorder writes a temporary beside the file and renames it over the file: the folder
    // must take new files.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    if (::stat(file.c_str(), &status) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    if (::access(file.c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return std::strerror(EACCES);
    }
    return {};
}

std::string TakeFileProblem(const std::string& name) {
    // A folder's name is refused as it is given, before a suffix could make a file of it.
    std::error_code error;
    const std::string file =
        std::filesystem::is_directory(name, error) ? name : WithMidSuffix(name);
    if (const std::string why = UnwritableTakeReason(file); !why.empty()) {
        return "cannot write \"" + file + "\": " + why;
    }
    return {};
}

} // namespace aerolyre
