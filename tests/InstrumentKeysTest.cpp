// The keys' notes in the core: a key chooses the note, the pointer shapes it, the pedals hold
// released keys; with one channel the newest note takes the channel and a released key hands
// it back, in MPE each key has a member channel of its own; a MIDI keyboard plays as the keys.
#include "support/CorePlayer.h"

#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

namespace aerolyre {

namespace {

TEST(InstrumentKeys, AKeyPlaysItsNoteAtTheKeysVelocityWithThePointerAway) {
    Player player;
    player.KeyDown(72);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 64", "90 48 7F"}));
    EXPECT_TRUE(player.FInstrument.NotesHeld());
    player.KeyUp(72);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00"}));
    EXPECT_FALSE(player.FInstrument.NotesHeld());
    // A key never down, and one up twice, send nothing.
    player.KeyUp(73);
    player.KeyUp(72);
    EXPECT_TRUE(player.Sent().empty());
}

TEST(InstrumentKeys, WithOneChannelTheNewestKeyWinsAndAReleaseGlidesBack) {
    Player player;
    player.KeyDown(72);
    player.KeyDown(76);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 64", "90 48 7F", "80 48 00", "E0 00 40",
                                      "B0 0B 64", "90 4C 7F"}));
    // Back to 72 within the bend's reach: the note on 76 glides down 4 semitones of 18.
    player.KeyUp(76);
    EXPECT_EQ(player.Sent(), (Strings{"E0 64 31"}));
    player.KeyUp(72);
    EXPECT_EQ(player.Sent(), (Strings{"80 4C 00"}));

    // Beyond the reach (a bend range of 2), the held key is struck again.
    PlayOptions options;
    options.bendRange = 2;
    Player fixed(options);
    fixed.KeyDown(60);
    fixed.KeyDown(67);
    (void)fixed.Sent();
    fixed.KeyUp(67);
    EXPECT_EQ(fixed.Sent(), (Strings{"80 43 00", "E0 00 40", "B0 0B 64", "90 3C 7F"}));
    // An older key let go sends nothing: it does not sound.
    fixed.KeyDown(64);
    fixed.KeyUp(60);
    EXPECT_EQ(fixed.Sent(), (Strings{"80 3C 00", "E0 00 40", "B0 0B 64", "90 40 7F"}));
}

TEST(InstrumentKeys, ThePedalHoldsReleasedKeysUntilItGoesUp) {
    Player player;
    player.KeyDown(72);
    player.FInstrument.SetPedal(Instrument::Pedal::Computer, true);
    player.KeyUp(72);
    EXPECT_TRUE(player.FInstrument.NotesHeld());
    (void)player.Sent();
    player.FInstrument.SetPedal(Instrument::Pedal::Computer, false);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00"}));

    // Two pedals: the notes end when both are up. A key held when the pedal goes up sounds on
    // and takes the channel back from the sustained newest key.
    player.KeyDown(72);
    player.FInstrument.SetPedal(Instrument::Pedal::Computer, true);
    player.FInstrument.SetPedal(Instrument::Pedal::Midi, true);
    player.KeyDown(74);
    player.KeyUp(74);
    (void)player.Sent();
    player.FInstrument.SetPedal(Instrument::Pedal::Computer, false);
    EXPECT_TRUE(player.Sent().empty());
    player.FInstrument.SetPedal(Instrument::Pedal::Midi, false);
    EXPECT_EQ(player.Sent(), (Strings{"E0 72 38"})); // 74 glides back to 72
    player.KeyUp(72);
    EXPECT_EQ(player.Sent(), (Strings{"80 4A 00"}));
}

TEST(InstrumentKeys, InMpeEachKeyIsANoteOfItsOwnAndThePointerShapesTheNewest) {
    PlayOptions options;
    options.mpe = true;
    Player player(options);
    player.KeyDown(60);
    player.KeyDown(64);
    player.KeyDown(67);
    EXPECT_EQ(player.Sent(), (Strings{"E1 00 40", "B1 0B 64", "91 3C 7F", "E2 00 40", "B2 0B 64",
                                      "92 40 7F", "E3 00 40", "B3 0B 64", "93 43 7F"}));
    // The pointer comes over the board: from there its moves bend the newest note only, and
    // its height sets that note's loudness.
    EXPECT_NEAR(*player.PointTo(400, 199), 67, 1e-3);
    EXPECT_EQ(player.Sent(), (Strings{"E3 00 40", "B3 0B 40"}));
    const int semitone = 992 / 36; // pixels per semitone, less a little
    EXPECT_NEAR(*player.PointTo(400 + 2 * semitone, 199), 67 + 2 * semitone * 36.0 / 992, 3e-3);
    ASSERT_EQ(player.Sent().size(), 2u);
    player.KeyUp(64);
    EXPECT_EQ(player.Sent(), (Strings{"82 40 00"}));
}

TEST(InstrumentKeys, ANoteStartsAtThePointersLoudnessWhenItIsOverTheBoard) {
    Player player;
    player.FInstrument.PointerOver(BoardPoint{100, 50, {}}, Board);
    player.KeyDown(72);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 6F", "90 48 7F"}));
    // Pulled one semitone up, then left: the key's own pitch is where the pointer started.
    EXPECT_NEAR(*player.PointTo(100 + 992 / 36, 50), 72 + (992 / 36) * 36.0 / 992, 3e-3);
    EXPECT_NEAR(*player.PointTo(100, 50), 72, 3e-3);
    // The loudness to the velocity: the note-on carries it.
    PlayOptions options;
    options.loudness = LoudnessTarget::Velocity;
    Player velocity(options);
    velocity.FInstrument.PointerOver(BoardPoint{100, 350, {}}, Board);
    velocity.KeyDown(72);
    EXPECT_EQ(velocity.Sent(), (Strings{"E0 00 40", "90 48 0F"}));
}

TEST(InstrumentKeys, TheBoardsNoteAndAKeysTakeTheOneChannelInTurn) {
    Player player;
    player.KeyDown(72);
    (void)player.Sent();
    // A press takes the channel from the key: the key's note ends, the board's sounds; its
    // release ends it as the board always did, and the key still held sounds again.
    player.Press(NoteSource::Pointer(1), 496, 199);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00", "E0 00 40", "B0 0B 40", "90 48 7F"}));
    player.Release(NoteSource::Pointer(1));
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00", "E0 00 40", "B0 0B 64", "90 48 7F"}));
    player.KeyUp(72);
    (void)player.Sent();

    // A key while the board's note is held takes the channel; the board plays nothing until
    // its release, which sends nothing more.
    player.Press(NoteSource::Pointer(1), 496, 199);
    (void)player.Sent();
    player.KeyDown(76);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00", "E0 00 40", "B0 0B 64", "90 4C 7F"}));
    EXPECT_TRUE(player.FInstrument.MovingPointers().empty());
    player.Release(NoteSource::Pointer(1));
    EXPECT_TRUE(player.Sent().empty());
    player.KeyUp(76);
    EXPECT_EQ(player.Sent(), (Strings{"80 4C 00"}));
}

TEST(InstrumentKeys, AMidiKeyboardPlaysAsTheKeysDoWithItsPedalBendAndControllers) {
    Player player;
    player.Midi("95 3C 50"); // channel 6 plays on the channel in use
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 50", "90 3C 7F"}));
    player.Midi("B5 01 40"); // modulation, on the note's channel
    player.Midi("C5 05");    // a program change: the Voice box chooses
    player.Midi("B5 65 00"); // a parameter number: the bend range is ours
    player.Midi("B5 7B 00"); // a channel mode message
    EXPECT_EQ(player.Sent(), (Strings{"B0 01 40"}));
    player.Midi("E5 00 60"); // half the bend up: one semitone
    EXPECT_EQ(player.Sent(), (Strings{"E0 47 43"}));
    player.Midi("B5 40 7F");
    player.Midi("95 3C 00"); // a note-on of velocity 0 ends the key: the pedal holds it
    EXPECT_TRUE(player.Sent().empty());
    player.Midi("B5 40 00");
    EXPECT_EQ(player.Sent(), (Strings{"80 3C 00"}));
    // With no note, a controller goes where the settings go.
    player.Midi("D5 30");
    EXPECT_EQ(player.Sent(), (Strings{"D0 30 00"}));
}

// A bend as semitones at the window's bend range of 18.
double BendSemitones(const std::string& hex) {
    const int low = std::stoi(hex.substr(3, 2), nullptr, 16);
    const int high = std::stoi(hex.substr(6, 2), nullptr, 16);
    return (low + 128 * high - 8192) / 8192.0 * 18;
}

TEST(InstrumentKeys, FromTheKeyboardAloneANoteGlidesStepsItsLoudnessAndComesHome) {
    Player player;
    // Nothing to shape before a key's note sounds.
    player.FInstrument.GlideNewestKey(1, false);
    EXPECT_FALSE(player.FInstrument.TickWanted());
    EXPECT_FALSE(player.FInstrument.StepNewestKeyLoudness(1));
    player.KeyDown(72);
    (void)player.Sent();

    // A semitone up in half a second, then a tenth of that down with Shift, at every tick.
    player.FInstrument.GlideNewestKey(1, false);
    EXPECT_TRUE(player.FInstrument.TickWanted());
    std::vector<double> pitches = player.Wait(500);
    ASSERT_FALSE(pitches.empty());
    EXPECT_NEAR(pitches.back(), 73, 18 / 8192.0);
    EXPECT_NEAR(BendSemitones(player.Sent().back()), 1, 18 / 8192.0);
    player.FInstrument.GlideNewestKey(-1, true);
    pitches = player.Wait(500);
    EXPECT_NEAR(pitches.back(), 72.9, 18 / 8192.0);
    player.FInstrument.GlideNewestKey(0, false);
    EXPECT_FALSE(player.FInstrument.TickWanted());

    // Loudness in steps of 8 (CC 11), held within 0-127.
    EXPECT_EQ(player.FInstrument.StepNewestKeyLoudness(1)->loudness, 108);
    EXPECT_EQ(player.Sent().back(), "B0 0B 6C");
    EXPECT_EQ(player.FInstrument.StepNewestKeyLoudness(-20)->loudness, 0);
    EXPECT_EQ(player.FInstrument.StepNewestKeyLoudness(30)->loudness, 127);

    // Home: the key's pitch again.
    (void)player.Sent();
    EXPECT_NEAR(player.FInstrument.CentreNewestKey()->pitch, 72, 1e-9);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40"}));

    // A glide ends with its note, and with a newer key's note.
    player.FInstrument.GlideNewestKey(1, false);
    player.KeyDown(76);
    (void)player.Wait(100);
    EXPECT_FALSE(player.FInstrument.TickWanted());
    player.FInstrument.GlideNewestKey(1, false);
    player.KeyUp(76);
    player.KeyUp(72);
    (void)player.Wait(100);
    EXPECT_FALSE(player.FInstrument.TickWanted());
    EXPECT_FALSE(player.FInstrument.NotesHeld());
}

TEST(InstrumentKeys, AKeyTheMappingLeavesOutSoundsNothing) {
    PlayOptions options;
    options.tuning = ParseTuning("! t.scl\nseven\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "t.scl")
                         .value.value();
    // White keys only: the black keys are left out.
    options.keyboardMapping =
        ParseKeyboardMapping("12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n",
                             "w.kbm")
            .value.value();
    Player player(options);
    player.KeyDown(61);
    EXPECT_TRUE(player.Sent().empty());
    EXPECT_FALSE(player.FInstrument.NotesHeld());
    player.KeyDown(69); // A: 440 Hz, MIDI's note 69 itself
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 64", "90 45 7F"}));
}

} // namespace

} // namespace aerolyre
