// Scales on the board and pitch snap: which semitones belong to a key, their names, and how
// far a played pitch is pulled towards the nearest note of the scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

class Scale {
public:
    /// C chromatic: every semitone belongs.
    Scale() = default;

    /// "ROOT-MODE", such as "C-chromatic", "F#-dorian" or "Bb-blues"; nullopt for anything
    /// else. Roots: C C# Db D D# Eb E F F# Gb G G# Ab A A# Bb B; modes: see ModeNames(). The
    /// case of the letters does not matter ("c-major", "BB-Dorian").
    static std::optional<Scale> Parse(std::string_view text);
    /// The modes in the order they are offered.
    static const std::vector<std::string>& ModeNames();
    /// The twelve roots as offered, spelt with sharps.
    static const std::vector<std::string>& RootNames();
    /// Every spelling of a root that Parse takes, sharps and flats.
    static const std::vector<std::string>& RootSpellings();

    /// Root pitch class 0-11 (C = 0) and mode index into ModeNames().
    Scale(int root, int mode);
    int Root() const { return FRoot; }
    int Mode() const { return FMode; }
    /// "ROOT-MODE" with the root spelt as written, or with a sharp when built from numbers.
    std::string Name() const;
    bool IsChromatic() const;

    /// True when MIDI note n (any whole number, also outside 0-127) is in the scale.
    bool Contains(int n) const;
    /// The note of the scale nearest to pitch (in semitones); of two at the same distance,
    /// the lower.
    int Nearest(double pitch) const;

private:
    int FRoot = 0;
    int FMode = 0;
    std::string FRootSpelling = "C";
};

/// The note's name with sharps ("C#", "A"); with its octave for every note when withOctave
/// is set ("C4" for 60, "C-1" for 0).
std::string NoteName(int n, bool withOctave);

/// The bend that the pitch snap sends for a played bend. p = note + bend / 8192 x range is the
/// played pitch and t the note of scale nearest to it; the pitch sent is p + s x (t - p) with
/// s = percent / 100, as a bend rounded half away from zero and kept within -8192..8191.
/// percent 0 gives bend unchanged; range is half the range setting, 1 or more (0 gives bend
/// unchanged).
int SnapBend(int bend, int note, int range, const Scale& scale, int percent);

} // namespace aerolyre
