// What each key sounds, against pitches computed here from the frequencies that the Scala
// formats define: a key's degree counted from the middle key through the mapping's pattern,
// the reference key at its frequency, the pattern repeating by its octave degree.
#include "tuning/KeyPitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

// The pitch on MIDI's note numbers of a frequency: 69 is 440 Hz.
double PitchOf(double hz) {
    return 69 + 12 * std::log2(hz / 440);
}

Tuning Read(const std::string& text) {
    return ParseTuning(text, "test.scl").value.value();
}

KeyboardMapping Map(const std::string& text) {
    return ParseKeyboardMapping(text, "test.kbm").value.value();
}

TEST(KeyPitches, EachKeySoundsWhatTheTuningAndTheMappingGiveIt) {
    // 19 equal steps, degree 0 on key 60 at note 60 (261.6256 Hz) without a mapping.
    const Tuning nineteen = Read("19\n19\n" + [] {
        std::string steps;
        for (int d = 1; d <= 19; ++d) {
            steps += std::to_string(1200.0 * d / 19) + "\n";
        }
        return steps;
    }());
    const double c4 = 440 * std::pow(2, -9 / 12.0);

    // Just major on the white keys, A (key 69, degree 5: 5/3) at 440 Hz.
    const Tuning justMajor = Read("just\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n");
    const KeyboardMapping white =
        Map("12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    const double justC = 440 / (5.0 / 3);

    // 31 equal steps on the twelve keys as meantone spells them, A at 440 Hz, keys 21-108.
    std::string steps;
    for (int d = 1; d <= 31; ++d) {
        steps += std::to_string(1200.0 * d / 31) + "\n";
    }
    const Tuning thirtyOne = Read("31\n31\n" + steps);
    const KeyboardMapping meantone =
        Map("12\n21\n108\n60\n69\n440.0\n31\n0\n2\n5\n8\n10\n13\n15\n18\n20\n23\n26\n28\n");
    const auto step31 = [](int degree) { return 440 * std::pow(2, (degree - 23) / 31.0); };

    const struct {
        const char* what;
        const Tuning* tuning;
        const KeyboardMapping* mapping;
        int key;
        std::optional<double> pitch;
    } cases[] = {
        {"no tuning: the key itself", nullptr, nullptr, 61, 61},
        {"no tuning, the lowest key", nullptr, nullptr, 0, 0},
        {"no tuning, past the keys", nullptr, nullptr, 128, std::nullopt},
        {"19: degree 0 on 60", &nineteen, nullptr, 60, PitchOf(c4)},
        {"19: degree 1", &nineteen, nullptr, 61, PitchOf(c4 * std::pow(2, 1 / 19.0))},
        {"19: one period up", &nineteen, nullptr, 79, PitchOf(c4 * 2)},
        {"19: a period and 2 down", &nineteen, nullptr, 39, PitchOf(c4 * std::pow(2, -21 / 19.0))},
        {"white keys: C", &justMajor, &white, 60, PitchOf(justC)},
        {"white keys: D", &justMajor, &white, 62, PitchOf(justC * 9 / 8)},
        {"white keys: A is the reference", &justMajor, &white, 69, 69},
        {"white keys: B", &justMajor, &white, 71, PitchOf(justC * 15 / 8)},
        {"white keys: C an octave up", &justMajor, &white, 72, PitchOf(justC * 2)},
        {"white keys: E an octave down", &justMajor, &white, 52, PitchOf(justC * 5 / 4 / 2)},
        {"white keys: C# is left out", &justMajor, &white, 61, std::nullopt},
        {"meantone: C", &thirtyOne, &meantone, 60, PitchOf(step31(0))},
        {"meantone: F#", &thirtyOne, &meantone, 66, PitchOf(step31(15))},
        {"meantone: Bb below", &thirtyOne, &meantone, 58, PitchOf(step31(26 - 31))},
        {"meantone: E two octaves up", &thirtyOne, &meantone, 88, PitchOf(step31(10 + 62))},
        {"meantone: key 20 is below the first key", &thirtyOne, &meantone, 20, std::nullopt},
        {"meantone: key 109 is past the last", &thirtyOne, &meantone, 109, std::nullopt},
    };
    for (const auto& c : cases) {
        const KeyPitches keys(c.tuning, c.mapping);
        const std::optional<double> pitch = keys.Pitch(c.key);
        ASSERT_EQ(pitch.has_value(), c.pitch.has_value()) << c.what;
        if (pitch) {
            EXPECT_NEAR(*pitch, *c.pitch, 1e-6) << c.what;
        }
    }
}

} // namespace

} // namespace aerolyre
