// What the window tells of its settings and asks of the presets. The program keeps the
// settings in the settings file and the presets in the player's folder.
#pragma once

#include "options/Options.h"

#include <string>

namespace aerolyre {

class SettingsControl {
public:
    virtual ~SettingsControl() = default;

    /// The window's settings now, after a change: chosen names the option the player chose
    /// (PortOption for a device from the list, a row's name from the Options menu,
    /// PresetOption for a preset loaded), empty for a box of the settings row or Draw. The
    /// first call tells how the window starts.
    virtual void SettingsChanged(const StartOptions& now, const std::string& chosen) = 0;
    /// Saves options as the player's preset name, replacing one of that name; throws
    /// std::runtime_error with the reason (a name that cannot be a file's, a file that cannot
    /// be written).
    virtual void SavePreset(const std::string& name, const StartOptions& options) = 0;
    /// Deletes the player's preset name; throws std::runtime_error with the reason.
    virtual void DeletePreset(const std::string& name) = 0;
};

} // namespace aerolyre
