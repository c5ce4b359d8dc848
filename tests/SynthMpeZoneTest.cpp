// MPE's configuration message as the built-in synth reads it from the messages it plays.
#include "devices/synth/SynthMpeZone.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Streams of messages: only the last may configure the zone, with the members given (empty:
// it does not).
TEST(SynthMpeZone, ReadsTheConfigurationOnTheManagerChannelOnly) {
    // Controllers 101 and 100 choose registered parameter 0/6, in either order, and a data entry
    // on controller 6 then gives the member count, cut to 15 if larger. A count of 0 closes the
    // zone and is a result of its own, unlike nullopt, which means nothing was configured.
    const struct {
        const char* what;
        std::vector<Bytes> messages;
        std::optional<int> members;
    } cases[] = {
        {"the window's zone", {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 6, 15}}, 15},
        {"closed", {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 6, 0}}, 0},
        {"a smaller zone", {{0xB0, 100, 6}, {0xB0, 101, 0}, {0xB0, 6, 7}}, 7},
        {"more than 15 members", {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 6, 127}}, 15},
        {"the parameter stays chosen",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xC0, 79}, {0xB1, 6, 9}, {0xB0, 6, 3}},
         3},
        {"another channel", {{0xB1, 101, 0}, {0xB1, 100, 6}, {0xB1, 6, 15}}, std::nullopt},
        {"another channel's choice",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 15}},
         std::nullopt},
        {"the bend range", {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 15}}, std::nullopt},
        {"an NRPN 0/6", {{0xB0, 99, 0}, {0xB0, 98, 6}, {0xB0, 6, 15}}, std::nullopt},
        {"an NRPN after it",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 99, 1}, {0xB0, 6, 15}},
         std::nullopt},
        {"the null parameter after it",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 101, 127}, {0xB0, 100, 127}, {0xB0, 6, 3}},
         std::nullopt},
        {"controllers reset after it",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xB0, 121, 0}, {0xB0, 6, 15}},
         std::nullopt},
        {"the synth reset after it",
         {{0xB0, 101, 0}, {0xB0, 100, 6}, {0xFF}, {0xB0, 6, 15}},
         std::nullopt},
        {"a data entry alone", {{0xB0, 6, 15}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The chosen parameter lasts from message to message, so each stream needs a fresh zone.
        SynthMpeZone zone;
        std::optional<int> last;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            // Configures both remembers the choice and reports a configuration, so it has to see
            // every message in order, even those that configure nothing.
            last = zone.Configures(c.messages[i]);
            if (i + 1 < c.messages.size()) {
                // This asks whether there is a value, not whether it is nonzero: a count of 0
                // would fail here too.
                EXPECT_FALSE(last) << c.what << ": message " << i;
            }
        }
        EXPECT_EQ(last, c.members) << c.what;
    }
}

} // namespace

} // namespace aerolyre
