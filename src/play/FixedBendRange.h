// A bend range of the player's choosing, for synths that keep their own (many bend 2
// semitones whatever they are sent): a note bends at most the range less a quarter of a
// semitone from its key; a pitch further away needs another key, the one nearest to it. The
// quarter keeps a pitch that hovers at the edge from striking keys back and forth. Plain C++:
// no Qt.
#pragma once

namespace aerolyre {

class FixedBendRange {
public:
    /// How much less than the range a note bends at most.
    static constexpr double Margin = 0.25;
    /// The ranges a synth may keep, in semitones.
    static constexpr int Lowest = 1;
    static constexpr int Highest = 96;

    /// range: semitones, kept within Lowest-Highest.
    explicit FixedBendRange(int range);
    int Range() const { return FRange; }

    /// The key that plays pitch for a note on key: key itself while pitch lies within the
    /// range less the margin, else the key nearest to pitch (a half goes up), kept within
    /// 0-127.
    int KeyFor(double pitch, int key) const;

private:
    int FRange;
};

} // namespace aerolyre
