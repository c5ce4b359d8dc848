#include "base/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

namespace {

constexpr const char* NotRegular = "not a regular file";

// Why a file of this kind is not read; empty for a regular file.
std::string KindProblem(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return std::strerror(EISDIR);
    }
    return S_ISREG(info.st_mode) ? std::string() : NotRegular;
}

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t KiB = 1024;
    if (bytes >= KiB * KiB && bytes % (KiB * KiB) == 0) {
        return std::to_string(bytes / (KiB * KiB)) + " MiB";
    }
    if (bytes >= KiB && bytes % KiB == 0) {
        return std::to_string(bytes / KiB) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor however reading ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : FFd(fd) {}
    ~Descriptor() {
        if (FFd >= 0) {
            (void)::close(FFd); // read only: nothing is lost when closing fails
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

} // namespace

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& content) {
    // Asked first, so that a device is not even opened (opening some has effects of its own).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (std::string why = KindProblem(info); !why.empty()) {
        return why;
    }
    // Without waiting: the name may have become a FIFO since it was asked.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        return std::strerror(errno);
    }
    // What was opened is what counts.
    if (::fstat(file.Get(), &info) != 0) {
        return std::strerror(errno);
    }
    if (std::string why = KindProblem(info); !why.empty()) {
        return why;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return "larger than " + SizeText(maxBytes);
    }
    // Read to its end, not to its stated size: it may grow meanwhile, and some (in /proc)
    // state none.
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        if (static_cast<std::size_t>(got) > maxBytes - text.size()) {
            return "larger than " + SizeText(maxBytes);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    content = std::move(text);
    return {};
}

} // namespace aerolyre
