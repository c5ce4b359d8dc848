#include "app/SettingsPlaces.h"

#include "base/PlatformLog.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace aerolyre {

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is not to be used, as the XDG base directories say.
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/aerolyre";
    }
    return QDir::homePath().toStdString() + "/.config/aerolyre";
}

std::string SettingsFilePath() {
    return ConfigFolder() + "/aerolyre.conf";
}

std::string OwnPresetFolder() {
    return ConfigFolder() + "/presets";
}

std::string ShippedPresetFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        PlatformLog::Write("presets", "cannot tell where the program lies: " + error.message());
        return {};
    }
    return (program.parent_path() / AEROLYRE_PRESETS_FROM_PROGRAM).lexically_normal().string();
}

} // namespace aerolyre
