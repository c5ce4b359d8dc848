#include "base/SmallFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

namespace {

std::string StampOf(const struct stat& status) {
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
           std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

// Why a file of this status is not read, or empty.
std::string Refusal(const struct stat& status, std::size_t limit) {
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > limit) {
        return "larger than " + SizeText(limit);
    }
    return {};
}

} // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile file;
    struct stat status {};
    // Looked at before it is opened: opening a pipe with no writer, or a device, could wait.
    if (::stat(path.c_str(), &status) != 0) {
        file.missing = errno == ENOENT;
        file.error = std::strerror(errno);
        return file;
    }
    if (file.error = Refusal(status, limit); !file.error.empty()) {
        file.tooLarge = S_ISREG(status.st_mode);
        return file;
    }
    // Another file may have taken the name meanwhile: the one opened is looked at again, and
    // O_NONBLOCK keeps even a pipe from holding up the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        file.missing = errno == ENOENT;
        file.error = std::strerror(errno);
        return file;
    }
    if (::fstat(descriptor, &status) != 0) {
        file.error = std::strerror(errno);
    } else {
        file.error = Refusal(status, limit);
        file.tooLarge = !file.error.empty() && S_ISREG(status.st_mode);
    }
    char buffer[65536];
    while (file.error.empty()) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            file.error = std::strerror(errno);
        } else if (count == 0) {
            break;
        } else if (file.bytes.size() + static_cast<std::size_t>(count) > limit) {
            file.error = "larger than " + SizeText(limit); // it grew while being read
            file.tooLarge = true;
        } else {
            file.bytes.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(descriptor);
    if (!file.error.empty()) {
        file.bytes.clear();
    } else {
        file.stamp = StampOf(status);
    }
    return file;
}

std::string FileStamp(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? StampOf(status) : std::string();
}

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t KiB = 1024;
    if (bytes >= KiB * KiB && bytes % (KiB * KiB) == 0) {
        return std::to_string(bytes / (KiB * KiB)) + " MiB";
    }
    if (bytes >= KiB && bytes % KiB == 0) {
        return std::to_string(bytes / KiB) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace aerolyre
