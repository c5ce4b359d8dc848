/*
 * Picks the SoundFont file for the built-in synth by probing fixed folders for fixed file names.
 * It keeps no state: each call looks at the disk again.
 */
#include "devices/synth/SoundFontLocator.h"

#include <filesystem>
#include <fstream>

namespace aerolyre {

namespace SoundFontLocator {

std::vector<std::string> StandardFolders() {
    return {"/usr/share/sounds/sf2",         "/usr/share/soundfonts",
            "/usr/share/sounds/sf3",         "/usr/local/share/soundfonts",
            "/usr/local/share/sounds/sf2",   "/usr/share/sounds/soundfonts",
            "/usr/lib/musescore/soundfonts", "/usr/share/fluidsynth"};
}

std::vector<std::string> PreferredNames() {
    return {"FluidR3_GM.sf2", "FluidR3_GM.sf3", "default-GM.sf2",
            "default-GM.sf3", "TimGM6mb.sf2",   "TimGM6mb.sf3"};
}

std::string Find(const std::vector<std::string>& folders) {
    // Names form the outer loop, so quality beats location: FluidR3_GM.sf2 in the last folder wins
    // over TimGM6mb.sf2 in the first.
    for (const std::string& name : PreferredNames()) {
        for (const std::string& folder : folders) {
            const std::filesystem::path path = std::filesystem::path(folder) / name;
            // With an error code the check does not throw; a missing folder just fails it.
            std::error_code error;
            // A dangling default-GM link or an unreadable file is no SoundFont.
            if (!std::filesystem::is_regular_file(path, error)) {
                continue;
            }
            // Opening the file tests the read permission, which the file type does not show.
            if (std::ifstream(path, std::ios::binary).good()) {
                return path.string();
            }
        }
    }
    return {};
}

std::string Find() {
    return Find(StandardFolders());
}

} // namespace SoundFontLocator

} // namespace aerolyre
