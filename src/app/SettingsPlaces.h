// Where the player's settings and presets lie ($XDG_CONFIG_HOME/aerolyre, else
// ~/.config/aerolyre), and the presets that ship with the program (share/aerolyre/presets/
// beside bin/, where the build copies them too).
#pragma once

#include <string>

namespace aerolyre {

/// $XDG_CONFIG_HOME/aerolyre; ~/.config/aerolyre when XDG_CONFIG_HOME is unset, empty or not
/// an absolute path. Read afresh at each call.
std::string ConfigFolder();
/// The settings file: aerolyre.conf in ConfigFolder().
std::string SettingsFilePath();
/// The player's presets: presets/ in ConfigFolder().
std::string OwnPresetFolder();
/// The presets that ship with the program, from where the running program lies; empty when
/// that cannot be told.
std::string ShippedPresetFolder();

} // namespace aerolyre
