// Scales, note names and the pitch snap. Bends here are chosen so that the played pitch is
// exact (range 16: 512 per semitone) or worked out by hand.
#include "base/Scale.h"

#include <gtest/gtest.h>

#include <string>

namespace aerolyre {

namespace {

Scale Named(const char* name) {
    const std::optional<Scale> scale = Scale::Parse(name);
    EXPECT_TRUE(scale.has_value()) << name;
    return scale.value_or(Scale());
}

TEST(Scale, ParsesEveryRootAndModeAndRefusesTheRest) {
    // One case a line.
    // clang-format off
    const struct {
        const char* text;
        bool valid;
        int root;
        const char* name; // as it is spelt back; nullptr: the text itself
    } cases[] = {
        {"C-chromatic", true, 0, nullptr},
        {"Db-major", true, 1, nullptr},
        {"C#-major", true, 1, nullptr},
        {"Bb-blues", true, 10, nullptr},
        {"F#-whole-tone", true, 6, nullptr},
        {"B-locrian", true, 11, nullptr},
        {"Ab-harmonic-minor", true, 8, nullptr},
        {"c-major", true, 0, "C-major"},
        {"bB-DORIAN", true, 10, "Bb-dorian"},
        {"H-major", false, 0, nullptr},
        {"C-majr", false, 0, nullptr},
        {"C", false, 0, nullptr},
        {"-major", false, 0, nullptr},
        {"C-", false, 0, nullptr},
        {"C-major-", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::optional<Scale> scale = Scale::Parse(c.text);
        EXPECT_EQ(scale.has_value(), c.valid) << c.text;
        if (scale && c.valid) {
            EXPECT_EQ(scale->Root(), c.root) << c.text;
            EXPECT_EQ(scale->Name(), c.name != nullptr ? c.name : c.text);
        }
    }
    for (const std::string& mode : Scale::ModeNames()) {
        for (const std::string& root : Scale::RootNames()) {
            EXPECT_TRUE(Scale::Parse(root + "-" + mode).has_value()) << root << "-" << mode;
        }
    }
}

TEST(Scale, HoldsTheNotesOfItsMode) {
    const struct {
        const char* scale;
        const char* inOctaveFromC; // 12 marks from C: x belongs, . does not
    } cases[] = {
        {"C-chromatic", "xxxxxxxxxxxx"},
        {"C-major", "x.x.xx.x.x.x"},
        {"A-minor", "x.x.xx.x.x.x"},
        {"D-dorian", "x.x.xx.x.x.x"},
        {"C-harmonic-minor", "x.xx.x.xx..x"},
        {"C-melodic-minor", "x.xx.x.x.x.x"},
        {"E-phrygian", "x.x.xx.x.x.x"},
        {"F-lydian", "x.x.xx.x.x.x"},
        {"G-mixolydian", "x.x.xx.x.x.x"},
        {"B-locrian", "x.x.xx.x.x.x"},
        {"C-major-pentatonic", "x.x.x..x.x.."},
        {"A-minor-pentatonic", "x.x.x..x.x.."},
        {"C-blues", "x..x.xxx..x."},
        {"C#-whole-tone", ".x.x.x.x.x.x"},
        {"F#-major", ".x.x.xx.x.xx"},
    };
    for (const auto& c : cases) {
        const Scale scale = Named(c.scale);
        std::string marks;
        for (int n = 60; n < 72; ++n) {
            marks += scale.Contains(n) ? 'x' : '.';
        }
        EXPECT_EQ(marks, c.inOctaveFromC) << c.scale;
        // The same in every octave, below MIDI's range too.
        EXPECT_EQ(scale.Contains(-12 + 1), scale.Contains(61)) << c.scale;
    }
}

TEST(Scale, NotesAreNamedWithSharpsAndCFourIsSixty) {
    EXPECT_EQ(NoteName(60, true), "C4");
    EXPECT_EQ(NoteName(61, false), "C#");
    EXPECT_EQ(NoteName(0, true), "C-1");
    EXPECT_EQ(NoteName(127, true), "G9");
    EXPECT_EQ(NoteName(71, true), "B4");
    EXPECT_EQ(NoteName(-1, true), "B-2");
}

} // namespace

} // namespace aerolyre
