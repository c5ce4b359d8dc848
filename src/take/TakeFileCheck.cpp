#include "take/TakeFileCheck.h"

#include "take/MidiRecorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

namespace {

// 0 when file could be made where none was, then removed again; else the errno.
int MakeAndRemove(const std::string& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return errno;
    }
    (void)::close(descriptor);
    return ::unlink(file.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::string UnwritableTakeReason(const std::string& file) {
    const std::filesystem::path path(file);
    if (!path.has_filename()) {
        return std::strerror(EISDIR); // "dir/": a folder's name, no file's
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (::stat(file.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return std::strerror(EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            return "not a regular file";
        }
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return std::strerror(EACCES);
        }
        // Opened as the recorder will write it, and left as it is.
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            return std::strerror(errno);
        }
        (void)::close(descriptor);
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    } else if (const int error = MakeAndRemove(file); error != 0) {
        // Removed again: nothing is recorded yet, and the command line may still end the program.
        return std::strerror(error);
    }
    // The recorder writes the whole take into a temporary beside the file and renames it over
    // the file: the folder must take it (one an earlier process of this id left is replaced).
    if (const int error = MakeAndRemove(TemporaryTakeName(file)); error != 0 && error != EEXIST) {
        return std::strerror(error);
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
