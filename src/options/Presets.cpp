/*
 * Finds preset files in two folders, the player's own and the shipped one, and turns them into a
 * sorted list that can be searched by name. ListPresets reads the folders anew on each call,
 * dropping a shipped preset when an own one has its name, and FindPreset then searches a list it
 * is given without touching the disk. Two text checks stand apart: one refuses names unfit for a
 * preset file, the other tells a file from a name.
 */
#include "options/Presets.h"

#include "base/AsciiCase.h"
#include "base/PlatformLog.h"
#include "base/SmallFile.h"
#include "options/IniText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace aerolyre {

namespace {

// Matched in any ASCII case but cut off by length, so "Soft.CONF" gives "Soft".
constexpr std::string_view Suffix = ".conf";
// A file's name holds at most 255 bytes.
constexpr std::size_t LongestName = 255 - Suffix.size();

bool EndsWithSuffix(std::string_view text) {
    return text.size() >= Suffix.size() &&
           EqualsIgnoringAsciiCase(text.substr(text.size() - Suffix.size()), Suffix);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// a before b by name, ignoring case, with runs of digits compared by their value.
bool NameBefore(std::string_view a, std::string_view b) {
    // The two positions move separately, since equal numbers may differ in length: "Take 2" comes
    // before "Take 10", while "Take 02" and "Take 2" tie.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t iEnd = a.find_first_not_of("0123456789", i);
            const std::size_t jEnd = b.find_first_not_of("0123456789", j);
            std::string_view x = a.substr(i, iEnd - i);
            std::string_view y = b.substr(j, jEnd - j);
            // A run of zeros alone has no other digit to find, so the minimum empties it, and zero
            // sorts before any other number.
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            // Without leading zeros the longer run is the larger number, so no conversion is
            // needed and long runs cannot overflow.
            if (x.size() != y.size()) {
                return x.size() < y.size();
            }
            if (x != y) {
                return x < y;
            }
            // A run that reaches the end of the name gives npos, which must become the size for
            // the subtraction at the end to hold.
            i = std::min(iEnd, a.size());
            j = std::min(jEnd, b.size());
            continue;
        }
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[j])) {
            return FoldAsciiCase(a[i]) < FoldAsciiCase(b[j]);
        }
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// The .conf files of folder, by their path; none when it is not there.
std::vector<std::filesystem::path> ConfFiles(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (folder.empty() || !std::filesystem::exists(folder, error)) {
        return files;
    }
    // The error_code forms keep a failing folder from throwing; the files found before the failure
    // are still returned.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.front() != '.' && EndsWithSuffix(name)) {
            files.push_back(entry->path());
        }
    }
    if (error) {
        PlatformLog::Write("presets",
                           "cannot list the presets in " + folder + ": " + error.message());
    }
    return files;
}

// A shipped preset's "name=" line, else its file's name without ".conf".
std::string NameOf(const std::filesystem::path& file, bool shipped) {
    // Relies on ConfFiles having let through only names that end with the suffix.
    const std::string stem =
        file.filename().string().substr(0, file.filename().string().size() - Suffix.size());
    if (!shipped) {
        return stem;
    }
    for (const IniEntry& entry :
         ReadIni(ReadSmallFile(file.string(), SettingsFileLimit).bytes).entries) {
        if (entry.key == "name" && !entry.value.empty()) {
            return entry.value;
        }
    }
    return stem;
}

std::vector<Preset> PresetsIn(const std::string& folder, bool shipped) {
    std::vector<Preset> presets;
    for (const std::filesystem::path& file : ConfFiles(folder)) {
        presets.push_back({NameOf(file, shipped), file.string(), !shipped});
    }
    std::sort(presets.begin(), presets.end(),
              [](const Preset& a, const Preset& b) { return NameBefore(a.name, b.name); });
    return presets;
}

bool Names(const Preset& preset, std::string_view name) {
    const std::string file = std::filesystem::path(preset.file).filename().string();
    return EqualsIgnoringAsciiCase(preset.name, name) ||
           EqualsIgnoringAsciiCase(file.substr(0, file.size() - Suffix.size()), name);
}

} // namespace

std::string PresetNameProblem(const std::string& name) {
    if (name.empty()) {
        return "a preset needs a name";
    }
    if (name.find('/') != std::string::npos) {
        return "a preset's name cannot hold a \"/\"";
    }
    if (name.front() == '.') {
        return "a preset's name cannot start with \".\"";
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 names
    // would be refused.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "a preset's name cannot hold control characters";
    }
    // The limit is 255 - 5 = 250 bytes, not characters: an "é" in UTF-8 takes two.
    if (name.size() > LongestName) {
        return "a preset's name holds at most " + std::to_string(LongestName) + " bytes";
    }
    return {};
}

// "soft" is a name; "soft.conf" and "sets/soft" are files.
bool IsPresetFile(std::string_view text) {
    return text.find('/') != std::string_view::npos || EndsWithSuffix(text);
}

std::vector<Preset> ListPresets(const std::string& ownFolder, const std::string& shippedFolder) {
    std::vector<Preset> presets = PresetsIn(shippedFolder, true);
    const std::vector<Preset> own = PresetsIn(ownFolder, false);
    std::erase_if(presets, [&own](const Preset& shipped) {
        return std::any_of(own.begin(), own.end(), [&shipped](const Preset& mine) {
            return EqualsIgnoringAsciiCase(mine.name, shipped.name);
        });
    });
    // The shipped presets come first, then the player's; each group keeps its own order.
    presets.insert(presets.end(), own.begin(), own.end());
    return presets;
}

std::optional<Preset> FindPreset(const std::vector<Preset>& presets, std::string_view name) {
    // Own presets get a full pass first, so one wins even where a shipped preset's file name
    // matches too.
    for (const bool own : {true, false}) {
        for (const Preset& preset : presets) {
            if (preset.own == own && Names(preset, name)) {
                return preset;
            }
        }
    }
    return std::nullopt;
}

} // namespace aerolyre
