// The instrument core on its own: gestures in, bytes out, through TMidiOut on the recording
// service. The board is 992 x 398 pixels, the base note 72 and the range 18 each way, as the
// window starts; a press plays as the window's press does (start, the move steps, note-on).
#include "play/Instrument.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

constexpr BoardSize Board{992, 398};

class Player {
public:
    explicit Player(StartOptions options = {}) : FInstrument(FMidi, std::move(options)) {
        FMidi.Open(-1);
        Settings({0, 72, 18});
        (void)Sent();
    }

    // The settings as the window sends them: the core's part, then the sequence per channel.
    void Settings(const PlaySettings& settings) {
        FInstrument.BeginSettings(settings);
        for (const int c : FInstrument.ChannelsInUse()) {
            FMidi.OutAllNoteOff(c);
            FMidi.OutProgramChange(c, 79);
            FMidi.OutRPN(c, 0, 0, settings.range);
            FMidi.OutBend(c, 0);
        }
    }
    void Press(Gesture g, int x, int y, std::optional<double> pressure = {}) {
        if (x > 0) {
            FInstrument.Start(g);
            (void)FInstrument.Move(g, {x, y, pressure}, Board);
            FInstrument.NoteOn(g);
        }
    }
    void Move(Gesture g, int x, int y) { (void)FInstrument.Move(g, {x, y, {}}, Board); }
    void Release(Gesture g) { FInstrument.Release(g); }

    /// What was sent since the last call, as "E0 00 40".
    Strings Sent() {
        Strings sent = FService.AllHex();
        FService.ClearRecords();
        return sent;
    }

    RecordingMidiOutService FService;
    TMidiOut FMidi{FService};
    Instrument FInstrument;
};

const Gesture Left = Gesture::Pointer(1);
const Gesture Right = Gesture::Pointer(2);

TEST(Instrument, APressPlaysItsPositionThenTheNoteAndTheReleaseEndsIt) {
    Player player;
    player.Press(Left, 496, 199);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));
    const struct {
        int x, y;
        Strings sent;
    } moves[] = {
        {700, 50, {"E0 29 5A", "B0 0B 6F"}},
        {300, 300, {"E0 5A 26", "B0 0B 1F"}},
        {0, 398, {"E0 00 00", "B0 0B 00"}},
        {992, 0, {"E0 7F 7F", "B0 0B 7F"}},
        {-40, 500, {"E0 00 00", "B0 0B 00"}}, // beyond the board: kept at its ends
    };
    for (const auto& move : moves) {
        player.Move(Left, move.x, move.y);
        EXPECT_EQ(player.Sent(), move.sent) << move.x << "," << move.y;
    }
    player.Release(Left);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00"}));
    // Without MPE a release sends its note-off whether a note sounds or not.
    player.Release(Right);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00"}));
}

TEST(Instrument, TheLoudnessGoesToItsTargetAndLeavingOneRestsIt) {
    const struct {
        LoudnessTarget target;
        Strings press;
        Strings rest; // after a release at the bottom, when velocity is chosen
    } cases[] = {
        {LoudnessTarget::Cc11, {"E0 00 40", "B0 0B 3F", "90 48 7F"}, {"B0 0B 7F"}},
        {LoudnessTarget::Cc7, {"E0 00 40", "B0 07 3F", "90 48 7F"}, {"B0 07 64"}},
        {LoudnessTarget::Cc74, {"E0 00 40", "B0 4A 3F", "90 48 7F"}, {"B0 4A 40"}},
        {LoudnessTarget::Pressure, {"E0 00 40", "D0 3F 00", "90 48 7F"}, {"D0 00 00"}},
        {LoudnessTarget::Velocity, {"E0 00 40", "90 48 3F"}, {}},
        {LoudnessTarget::None, {"E0 00 40", "90 48 7F"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LoudnessTargetName(c.target));
        StartOptions options;
        options.loudness = c.target;
        Player player(options);
        player.Press(Left, 496, 200);
        EXPECT_EQ(player.Sent(), c.press);
        player.Move(Left, 496, 398);
        player.Release(Left);
        (void)player.Sent();
        options.loudness = LoudnessTarget::Velocity;
        player.FInstrument.SetOptions(options);
        EXPECT_EQ(player.Sent(), c.rest);
    }
    // A velocity is never 0: a press at the bottom still starts the note.
    StartOptions options;
    options.loudness = LoudnessTarget::Velocity;
    Player player(options);
    player.Press(Left, 496, 397);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "90 48 01"}));
}

TEST(Instrument, APensPressureSetsTheLoudnessWhenAsked) {
    StartOptions options;
    Player plain(options);
    plain.Press(Left, 496, 0, 0.5);
    EXPECT_EQ(plain.Sent(), (Strings{"E0 00 40", "B0 0B 7F", "90 48 7F"}));
    options.penPressure = true;
    Player pen(options);
    pen.Press(Left, 496, 0, 0.5);
    EXPECT_EQ(pen.Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));
}

TEST(Instrument, SnapSendsTheBendOfThePulledPitch) {
    StartOptions options;
    options.scale = *Scale::Parse("C-major");
    options.snapPercent = 100;
    Player player(options);
    // x 520 is C# (72.87): C is nearer in C major; 560 is D (74.3): D; 600 E.
    const struct {
        int x;
        const char* bend;
    } cases[] = {{520, "E0 00 40"}, {560, "E0 0E 47"}, {600, "E0 1C 4E"}};
    player.Press(Left, 520, 200);
    (void)player.Sent();
    for (const auto& c : cases) {
        player.Move(Left, c.x, 200);
        EXPECT_EQ(player.Sent().front(), c.bend) << c.x;
    }
}

TEST(Instrument, MpeGivesEachGestureItsOwnChannelAndStealsTheOldest) {
    StartOptions options;
    options.mpe = true;
    Player player(options);
    player.Press(Left, 496, 200);
    EXPECT_EQ(player.Sent(), (Strings{"E1 00 40", "B1 0B 3F", "91 48 7F"}));
    player.Press(Gesture::Touch(7), 520, 200);
    EXPECT_EQ(player.Sent(), (Strings{"E2 0C 43", "B2 0B 3F", "92 48 7F"}));
    EXPECT_EQ(player.FInstrument.MovingPointers(), std::vector<Gesture>{Left});
    EXPECT_TRUE(player.FInstrument.Newest(Gesture::Touch(7)));
    player.Move(Gesture::Touch(7), 496, 0);
    EXPECT_EQ(player.Sent(), (Strings{"E2 00 40", "B2 0B 7F"}));
    // A gesture without a note plays nothing.
    player.Move(Right, 496, 0);
    EXPECT_TRUE(player.Sent().empty());
    player.Release(Left);
    EXPECT_EQ(player.Sent(), (Strings{"81 48 00"}));
    EXPECT_FALSE(player.FInstrument.PointerNotesHeld());
    EXPECT_TRUE(player.FInstrument.NotesHeld());
    player.Release(Gesture::Touch(7));
    EXPECT_EQ(player.Sent(), (Strings{"82 48 00"}));

    // Fifteen touches fill the zone; a sixteenth ends the oldest (on channel 4, the one left
    // free longest when the first touch came) and takes its channel.
    for (int t = 0; t < 15; ++t) {
        player.Press(Gesture::Touch(t), 496, 200);
    }
    (void)player.Sent();
    player.Press(Gesture::Touch(15), 496, 200);
    EXPECT_EQ(player.Sent(), (Strings{"83 48 00", "E3 00 40", "B3 0B 3F", "93 48 7F"}));
    // A second press of a gesture that still holds its note (its release never came) ends it
    // first.
    player.Press(Gesture::Touch(15), 496, 200);
    EXPECT_EQ(player.Sent().front(), "83 48 00");
}

TEST(Instrument, TheSettingsEndTheNotesLeftBehindAndSwitchTheZone) {
    StartOptions options;
    Player player(options);
    player.Press(Left, 496, 200);
    (void)player.Sent();
    // Channel 1 to 3 while a note sounds: the old channel's notes end first.
    player.FInstrument.BeginSettings({2, 72, 18});
    EXPECT_EQ(player.Sent(), (Strings{"B0 7B 00"}));
    EXPECT_EQ(player.FInstrument.ChannelsInUse(), std::vector<int>{2});

    // MPE on: the zone's configuration first, then every channel is in use.
    options.mpe = true;
    player.FInstrument.SetOptions(options);
    player.FInstrument.BeginSettings({2, 72, 18});
    EXPECT_EQ(player.Sent(), (Strings{"B0 65 00", "B0 64 06", "B0 06 0F"}));
    EXPECT_TRUE(player.FInstrument.Mpe());
    EXPECT_EQ(player.FInstrument.ChannelsInUse().size(), 16u);

    // MPE off with two notes held on channels 2 and 3: those end, the zone closes.
    player.Press(Left, 496, 200);
    player.Press(Right, 520, 200);
    (void)player.Sent();
    options.mpe = false;
    player.FInstrument.SetOptions(options);
    player.FInstrument.BeginSettings({0, 72, 18});
    EXPECT_EQ(player.Sent(),
              (Strings{"B1 7B 00", "B2 7B 00", "B0 65 00", "B0 64 06", "B0 06 00"}));
    EXPECT_FALSE(player.FInstrument.Mpe());
}

TEST(Instrument, APeerThatConnectsGetsTheStateOnce) {
    Player player;
    player.Press(Left, 700, 50);
    (void)player.Sent();
    player.FInstrument.GreetNewPeers();
    EXPECT_TRUE(player.Sent().empty());
    player.FService.PeerConnections = 1;
    player.FInstrument.GreetNewPeers();
    EXPECT_EQ(player.Sent(), (Strings{"C0 4F 00", "B0 65 00", "B0 64 00", "B0 06 12", "B0 65 7F",
                                      "B0 64 7F", "E0 29 5A", "B0 0B 6F"}));
    player.FInstrument.GreetNewPeers();
    EXPECT_TRUE(player.Sent().empty());
}

} // namespace

} // namespace aerolyre
