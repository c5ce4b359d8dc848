/*
 * Builds the lists of output device names and finds entries in them by text. The position in a
 * list carries the meaning: OutputDeviceNames keeps name i at device i, while DeviceListItems puts
 * the default port in front, so device i is item i + 1 there.
 */
#include "midi/DeviceNames.h"

#include "base/AsciiCase.h"
#include "midi/Utf8.h"

#include <algorithm>

namespace aerolyre {

std::vector<std::string> OutputDeviceNames(MidiOutService& service) {
    std::vector<std::string> names;
    const std::uint32_t count = service.GetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        MIDIOUTCAPS caps;
        // The query's result is not looked at: every id gets its name, so that name i stays
        // device i; a device that gives no name is listed by its number.
        (void)service.GetDevCaps(id, caps);
        // Without a NUL, find returns npos and substr keeps the whole name.
        std::string name = caps.szPname.substr(0, caps.szPname.find('\0'));
        if (name.empty()) {
            name = "MIDI Out " + std::to_string(id);
        }
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> DeviceListItems(MidiOutService& service) {
    std::vector<std::string> items{DefaultPortName};
    for (const std::string& name : OutputDeviceNames(service)) {
        items.push_back(CutToChars(name, 32));
    }
    return items;
}

int FindDeviceName(const std::vector<std::string>& names, std::string_view text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const auto found =
            std::search(name.begin(), name.end(), text.begin(), text.end(),
                        [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); });
        // An empty text is tested apart, because in an empty name the search returns end() even
        // for a match.
        if (found != name.end() || text.empty()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The exact pass respects case. With "Piano Pro" before "Piano", the text "Piano" gives 1, but
// "piano" falls through to the substring search and gives 0.
int FindSourceName(const std::vector<std::string>& names, std::string_view text) {
    const auto exact = std::find(names.begin(), names.end(), text);
    return exact != names.end() ? static_cast<int>(exact - names.begin())
                                : FindDeviceName(names, text);
}

} // namespace aerolyre
