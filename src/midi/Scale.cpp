/*
 * Holds the tables of modes and root spellings and answers scale questions from them. A scale is a
 * root pitch class plus an index into the mode table, where each mode is a 12-bit mask relative to
 * the root; a note is tested by reducing its distance from the root to 0-11 and reading that bit.
 * The search for the nearest note repeats this test over neighbouring semitones, and the pitch
 * snap uses that search to find its target.
 */
#include "midi/Scale.h"

#include "midi/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace aerolyre {

namespace {

struct ModeSteps {
    const char* name;
    std::uint16_t pitchClasses; ///< bit k: k semitones above the root belongs
};

// Sets one bit per step, so major {0, 2, 4, 5, 7, 9, 11} becomes AB5h. Steps must be 0-11, as
// Contains looks at no higher bit.
constexpr std::uint16_t Bits(std::initializer_list<int> steps) {
    std::uint16_t bits = 0;
    for (const int step : steps) {
        bits = static_cast<std::uint16_t>(bits | (1u << step));
    }
    return bits;
}

// The position in this table is the mode number. Chromatic must stay first: IsChromatic and the
// default Scale both take mode 0 for it. Each mask has bit 0 set, so the root belongs to its scale
// and Nearest finds a note.
constexpr std::array<ModeSteps, 14> Modes{{
    {"chromatic", Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
    {"major", Bits({0, 2, 4, 5, 7, 9, 11})},
    {"minor", Bits({0, 2, 3, 5, 7, 8, 10})},
    {"harmonic-minor", Bits({0, 2, 3, 5, 7, 8, 11})},
    {"melodic-minor", Bits({0, 2, 3, 5, 7, 9, 11})},
    {"dorian", Bits({0, 2, 3, 5, 7, 9, 10})},
    {"phrygian", Bits({0, 1, 3, 5, 7, 8, 10})},
    {"lydian", Bits({0, 2, 4, 6, 7, 9, 11})},
    {"mixolydian", Bits({0, 2, 4, 5, 7, 9, 10})},
    {"locrian", Bits({0, 1, 3, 5, 6, 8, 10})},
    {"major-pentatonic", Bits({0, 2, 4, 7, 9})},
    {"minor-pentatonic", Bits({0, 3, 5, 7, 10})},
    {"blues", Bits({0, 3, 5, 6, 7, 10})},
    {"whole-tone", Bits({0, 2, 4, 6, 8, 10})},
}};

struct RootSpelling {
    const char* name;
    int pitchClass;
};

constexpr std::array<RootSpelling, 17> Roots{{
    {"C", 0},
    {"C#", 1},
    {"Db", 1},
    {"D", 2},
    {"D#", 3},
    {"Eb", 3},
    {"E", 4},
    {"F", 5},
    {"F#", 6},
    {"Gb", 6},
    {"G", 7},
    {"G#", 8},
    {"Ab", 8},
    {"A", 9},
    {"A#", 10},
    {"Bb", 10},
    {"B", 11},
}};

constexpr std::array<const char*, 12> SharpNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                 "F#", "G",  "G#", "A",  "A#", "B"};

// The remainder of a negative number is negative or zero in C++, so 12 is added and the remainder
// taken again: -1 gives -1, then 11; 14 gives 2, then 14, then 2.
int PitchClass(int n) {
    return ((n % 12) + 12) % 12;
}

} // namespace

// Out-of-range numbers are accepted: root -1 wraps to 11 (B), mode 20 is clamped to 13
// (whole-tone). FRoot must be declared before FRootSpelling, whose initializer reads it.
Scale::Scale(int root, int mode)
    : FRoot(PitchClass(root)), FMode(std::clamp(mode, 0, static_cast<int>(Modes.size()) - 1)),
      FRootSpelling(SharpNames[static_cast<std::size_t>(FRoot)]) {}

std::optional<Scale> Scale::Parse(std::string_view text) {
    // Splits at the first dash only, because mode names contain dashes too: "C-harmonic-minor"
    // gives "C" and "harmonic-minor".
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view root = text.substr(0, dash);
    const std::string_view mode = text.substr(dash + 1);
    const auto spelled = std::find_if(Roots.begin(), Roots.end(), [&](const RootSpelling& r) {
        return EqualsIgnoringAsciiCase(root, r.name);
    });
    const auto named = std::find_if(Modes.begin(), Modes.end(), [&](const ModeSteps& m) {
        return EqualsIgnoringAsciiCase(mode, m.name);
    });
    if (spelled == Roots.end() || named == Modes.end()) {
        return std::nullopt;
    }
    Scale scale(spelled->pitchClass, static_cast<int>(named - Modes.begin()));
    // The constructor has chosen a sharp; this puts back the table's spelling, so "bb-blues" is
    // named "Bb-blues" and not "A#-blues".
    scale.FRootSpelling = spelled->name;
    return scale;
}

const std::vector<std::string>& Scale::ModeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ModeSteps& mode : Modes) {
            all.emplace_back(mode.name);
        }
        return all;
    }();
    return names;
}

const std::vector<std::string>& Scale::RootNames() {
    static const std::vector<std::string> names(SharpNames.begin(), SharpNames.end());
    return names;
}

const std::vector<std::string>& Scale::RootSpellings() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const RootSpelling& root : Roots) {
            all.emplace_back(root.name);
        }
        return all;
    }();
    return names;
}

std::string Scale::Name() const {
    return FRootSpelling + "-" + Modes[static_cast<std::size_t>(FMode)].name;
}

bool Scale::IsChromatic() const {
    return FMode == 0;
}

bool Scale::Contains(int n) const {
    // For F# dorian (root 6) and note 61 the step is 55 mod 12 = 7, and bit 7 is set, so the note
    // belongs.
    const int step = PitchClass(n - FRoot);
    return (Modes[static_cast<std::size_t>(FMode)].pitchClasses >> step) & 1u;
}

int Scale::Nearest(double pitch) const {
    // Every mode has a note in each octave, so the nearest lies within 12 semitones.
    const int below = static_cast<int>(std::floor(pitch));
    int best = below;
    double bestDistance = 1e9;
    for (int n = below - 12; n <= below + 13; ++n) {
        const double distance = std::abs(n - pitch);
        // The scan goes upwards and takes only a strictly smaller distance, so the lower note wins
        // a tie: in C major, 61.0 is 1 away from both 60 and 62 and gives 60.
        if (Contains(n) && distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

std::string NoteName(int n, bool withOctave) {
    std::string name = SharpNames[static_cast<std::size_t>(PitchClass(n))];
    if (withOctave) {
        // Division truncates towards zero, so negative notes are shifted by 11 first to round
        // down: -1 gives -12 / 12 - 1 = -2, while 60 gives 5 - 1 = 4.
        const int octave = (n >= 0 ? n / 12 : (n - 11) / 12) - 1;
        name += std::to_string(octave);
    }
    return name;
}

int SnapBend(int bend, int note, int range, const Scale& scale, int percent) {
    if (percent <= 0 || range <= 0) {
        return bend;
    }
    const double s = std::min(percent, 100) / 100.0;
    const double played = note + bend / 8192.0 * range;
    // With note 60, range 2, bend 2048 and a chromatic scale, played is 60.5 and the target 60; at
    // 50 percent 60.25 is sent, which is bend 1024.
    const double target = scale.Nearest(played);
    const double sent = played + s * (target - played);
    const double snapped = std::round((sent - note) * 8192.0 / range); // half away from zero
    // The target can lie at or beyond the end of the bend range: a full upward pull gives 8192,
    // one more than a bend can hold.
    return static_cast<int>(std::clamp(snapped, -8192.0, 8191.0));
}

} // namespace aerolyre
