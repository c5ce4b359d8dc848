#include "app/SettingsPlaces.h"

#include "base/BesideProgram.h"

#include <QDir>

#include <cstdlib>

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
    return BesideProgram(AEROLYRE_PRESETS_FROM_PROGRAM, "presets");
}

} // namespace aerolyre
