// Presets: settings files with a name. The player's are NAME.conf in their presets folder, named
// by the file; those that ship with the program name themselves with a "name=" line. A name is
// found ignoring case, the player's before those that ship. Plain C++: no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

struct Preset {
    std::string name; ///< as the menu shows it and --preset finds it
    std::string file;
    bool own = false; ///< the player's (Save as…), which Delete… removes; else one that ships
};

/// The longest settings file or preset that is read.
inline constexpr std::size_t SettingsFileLimit = 1024 * 1024;

/// Empty when name can name a preset of the player's (its file is NAME.conf); else why not:
/// empty, a "/", a "." first, control characters, or too long for a file's name.
std::string PresetNameProblem(const std::string& name);

/// Whether text names a preset's file rather than a preset: it holds a "/" or ends in ".conf".
bool IsPresetFile(std::string_view text);

/// The presets that ship (in shippedFolder), then the player's (in ownFolder, which may be
/// missing), each part by name with numbers in their order ("bending 2" before "bending 12");
/// one of the player's hides a shipped one of the same name. A folder that cannot be listed
/// (other than the player's that is not there yet) is said on stderr, once.
std::vector<Preset> ListPresets(const std::string& ownFolder, const std::string& shippedFolder);

/// The preset of that name, ignoring the case of ASCII letters, or of that file name without
/// ".conf"; the player's first. Empty when none is.
std::optional<Preset> FindPreset(const std::vector<Preset>& presets, std::string_view name);

} // namespace aerolyre
