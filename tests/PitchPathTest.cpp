// The pitch path: a position as the bend sent, and the snap towards the scale's notes.
#include "play/PitchPath.h"

#include <gtest/gtest.h>

namespace aerolyre {

namespace {

Scale Named(const char* name) {
    return *Scale::Parse(name);
}

// The board's worked examples (992 pixels wide), its ends and beyond.
TEST(PitchPath, APositionIsTheBendOfItsShareOfTheBoard) {
    const struct {
        int x;
        int width;
        int bend;
    } cases[] = {
        {496, 992, 0},    {700, 992, 3369},  {300, 992, -3238}, {0, 992, -8192},  {992, 992, 8191},
        {-5, 992, -8192}, {2000, 992, 8191}, {1, 992, -8176},   {620, 992, 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PositionBend(c.x, c.width), c.bend) << c.x << " of " << c.width;
    }
}

// Every bend of the board, as its pitch and back, is the same bend: the pitch path can work in
// pitches and still send what the board's position gives.
TEST(PitchPath, EveryBendAsItsPitchAndBackIsTheSameBend) {
    for (const int range : {3, 7, 18, 36}) {
        for (const int note : {range + 15, 60, 72, 118 - range}) {
            for (int bend = -8192; bend <= 8191; ++bend) {
                ASSERT_EQ(PitchBend(BendPitch(bend, note, range), note, range), bend)
                    << bend << " at " << note << " with range " << range;
            }
        }
    }
    EXPECT_EQ(PitchBend(200.0, 72, 18), 8191);
    EXPECT_EQ(PitchBend(-5.0, 72, 18), -8192);
    EXPECT_EQ(PitchBend(73.0, 72, 0), 0);
}

TEST(PitchSnap, PullsThePlayedPitchTowardsTheNearestNoteOfTheScale) {
    const struct {
        const char* what;
        const char* scale;
        int note;
        int range;
        int bend;
        int percent;
        int sent;
    } cases[] = {
        {"off sends the bend as played", "C-major", 60, 16, 1234, 0, 1234},
        {"chromatic, full", "C-chromatic", 60, 16, 640, 100, 512},
        {"chromatic, half", "C-chromatic", 60, 16, 640, 50, 576},
        {"C# is no C major note: a tie goes down to C", "C-major", 60, 16, 512, 100, 0},
        {"but it is in F# major", "F#-major", 60, 16, 512, 100, 512},
        {"halfway E-F: the lower", "C-major", 60, 16, 2304, 100, 2048},
        {"halfway E-F at 50", "C-major", 60, 16, 2304, 50, 2176},
        {"pentatonic gap E-G, tie", "C-major-pentatonic", 60, 16, 2816, 100, 2048},
        {"pentatonic gap nearer G", "C-major-pentatonic", 60, 16, 3000, 100, 3584},
        {"left edge pulled below the board is held", "C-major", 60, 16, -8192, 100, -8192},
        {"right edge pulled past the board is held", "C-major", 60, 16, 8191, 100, 8191},
        {"odd range 7 (3 each way), full", "C-major", 60, 3, 4096, 100, 5461},
        {"odd range 7 (3 each way), half", "C-major", 60, 3, 4096, 50, 4779},
        {"below the base note", "C-major", 60, 16, -300, 100, -512},
        {"a note of the scale stays", "D-dorian", 62, 16, 1024, 100, 1024},
        {"a bend a hair below C snaps to C", "C-major", 60, 16, -1, 100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapBend(c.bend, c.note, c.range, Named(c.scale), c.percent), c.sent) << c.what;
    }
}

} // namespace

} // namespace aerolyre
