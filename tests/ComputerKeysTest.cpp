// The computer's keys as strokes: which key plays which note, and what a repeat does, whether
// Qt marks it or the X server sends it as a second press (XKB's detectable repeats).
#include "ui/ComputerKeys.h"

#include <Qt>

#include <gtest/gtest.h>

namespace aerolyre {
namespace {

using Kind = ComputerKeys::Action::Kind;

// These codes stand for places on the keyboard. They are X keycodes, in which the arrows and Home
// have numbers of their own just as the letters do.
constexpr int A = 38;
constexpr int Z = 52;
constexpr int Space = 65;
constexpr int Left = 113;
constexpr int Right = 114;
constexpr int Up = 111;
constexpr int Down = 116;
constexpr int Home = 110;

// The first three fields go into ComputerKeys::Take, and the last two are the action expected
// back. For a glide, key is the direction: -1 left, 1 right, and 0 when the arrow is let go.
struct Stroke {
    bool down;
    int scanCode;
    bool autoRepeat;
    Kind kind;
    int key;
};

// Qt's key for the codes above, as an X server with a US layout gives it.
int QtKeyOf(int scanCode) {
    // A and Z fall to the default and give 0, so the letter strokes in the table have to be
    // recognised by scan code alone.
    switch (scanCode) {
    case Left:
        return Qt::Key_Left;
    case Right:
        return Qt::Key_Right;
    case Up:
        return Qt::Key_Up;
    case Down:
        return Qt::Key_Down;
    case Home:
        return Qt::Key_Home;
    case Space:
        return Qt::Key_Space;
    default:
        return 0;
    }
}

// Each case is a sequence of strokes whose order matters. In "a key held, repeats as presses", the
// second and third presses are Taken because A is still down, and only the release lets the fifth
// stroke sound 72 again.
TEST(ComputerKeys, RepeatsPlayNothingWhetherMarkedOrSentAsPresses) {
    const struct {
        const char* name;
        std::vector<Stroke> strokes;
    } cases[] = {
        {"the arrows along the board glide while held",
         {{true, Left, false, Kind::Glide, -1},
          {true, Left, false, Kind::Taken, 0},
          {false, Left, true, Kind::Taken, 0},
          {false, Left, false, Kind::Glide, 0},
          {true, Right, false, Kind::Glide, 1}}},
        {"Up and Down step at each repeat, Home once",
         {{true, Up, false, Kind::Loudness, 1},
          {true, Up, true, Kind::Loudness, 1},
          {false, Up, false, Kind::Taken, 1},
          {true, Down, false, Kind::Loudness, -1},
          {true, Home, false, Kind::Centre, 0},
          {true, Home, false, Kind::Taken, 0}}},
        {"a key held, marked repeats",
         {{true, A, false, Kind::NoteDown, 72},
          {false, A, true, Kind::Taken, 0},
          {true, A, true, Kind::Taken, 0},
          {false, A, false, Kind::NoteUp, 72}}},
        {"a key held, repeats as presses",
         {{true, A, false, Kind::NoteDown, 72},
          {true, A, false, Kind::Taken, 0},
          {true, A, false, Kind::Taken, 0},
          {false, A, false, Kind::NoteUp, 72},
          {true, A, false, Kind::NoteDown, 72}}},
        {"the octave key held moves one octave",
         {{true, Z, false, Kind::Taken, 0},
          {true, Z, false, Kind::None, 0},
          {false, Z, false, Kind::None, 0},
          {true, A, false, Kind::NoteDown, 60}}},
        {"the pedal held",
         {{true, Space, false, Kind::PedalDown, 0},
          {true, Space, false, Kind::Taken, 0},
          {false, Space, true, Kind::Taken, 0},
          {false, Space, false, Kind::PedalUp, 0}}},
    };
    for (const auto& c : cases) {
        // Held keys and the octave are state inside ComputerKeys, so each case needs a fresh one.
        // Z lowers A from 72 to 60, which would otherwise carry over into the case after it.
        ComputerKeys keys;
        for (std::size_t i = 0; i < c.strokes.size(); ++i) {
            const Stroke& s = c.strokes[i];
            const ComputerKeys::Action action =
                keys.Take(s.down, s.scanCode, QtKeyOf(s.scanCode), s.autoRepeat, 72);
            EXPECT_EQ(action.kind, s.kind) << c.name << ", stroke " << i;
            // The key is compared for Taken strokes too, so a row must give the value even where
            // nothing plays, such as the 1 when Up is released.
            EXPECT_EQ(action.key, s.key) << c.name << ", stroke " << i;
        }
    }
}

// The modifiers arrive combined with the key in one int, so Take has to separate them before it
// can recognise Left or S.
TEST(ComputerKeys, ShiftMakesAGlideFineAndLeavesTheLettersAlone) {
    ComputerKeys keys;
    const ComputerKeys::Action glide =
        keys.Take(true, Left, Qt::Key_Left | static_cast<int>(Qt::ShiftModifier), false, 72);
    EXPECT_EQ(glide.kind, Kind::Glide);
    EXPECT_TRUE(glide.fine);
    // With scan code 0 the letter is found from Qt's key. S lies two semitones above A, so a base
    // note of 72 gives 74, shifted or not.
    EXPECT_EQ(keys.Take(true, 0, Qt::Key_S | static_cast<int>(Qt::ShiftModifier), false, 72).key,
              74);
}

TEST(ComputerKeys, WithoutAScanCodeQtsKeyStandsForThePlace) {
    ComputerKeys keys;
    EXPECT_EQ(keys.Take(true, 0, Qt::Key_W, false, 72).key, 73);
    // This press is not marked as a repeat, so it can be Taken only if W is remembered as held
    // without a scan code.
    EXPECT_EQ(keys.Take(true, 0, Qt::Key_W, false, 72).kind, Kind::Taken);
    EXPECT_EQ(keys.Take(false, 0, Qt::Key_W, false, 72).kind, Kind::NoteUp);
}

} // namespace
} // namespace aerolyre
