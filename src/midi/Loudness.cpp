/*
 * Translates loudness targets to and from their text names through a single list whose positions
 * double as the enum's values, so list and enum must keep the same order.
 */
#include "midi/Loudness.h"

#include "midi/AsciiCase.h"

#include <algorithm>

namespace aerolyre {

const std::vector<std::string>& LoudnessTargetNames() {
    static const std::vector<std::string> names{"cc11",     "cc7",      "cc74",
                                                "pressure", "velocity", "none"};
    return names;
}

std::optional<LoudnessTarget> ParseLoudnessTarget(std::string_view name) {
    const std::vector<std::string>& names = LoudnessTargetNames();
    const auto found = std::find_if(names.begin(), names.end(), [name](const std::string& known) {
        return EqualsIgnoringAsciiCase(known, name);
    });
    if (found == names.end()) {
        return std::nullopt;
    }
    // The position found is the enum value: "CC74" matches index 2, which is Cc74.
    return static_cast<LoudnessTarget>(found - names.begin());
}

std::string LoudnessTargetName(LoudnessTarget target) {
    return LoudnessTargetNames().at(static_cast<std::size_t>(target));
}

} // namespace aerolyre
