/*
 * Resolves /proc/self/exe, Linux's link to the running executable, and joins relative to its
 * folder.
 */
#include "base/BesideProgram.h"

#include "base/PlatformLog.h"

#include <filesystem>
#include <system_error>

namespace aerolyre {

std::string BesideProgram(const std::string& relative, const std::string& topic) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        PlatformLog::Write(topic, "cannot tell where the program lies: " + error.message());
        return {};
    }
    // From /opt/bin/prog, "../share/x" gives /opt/share/x; whether that exists is not checked.
    return (program.parent_path() / relative).lexically_normal().string();
}

} // namespace aerolyre
