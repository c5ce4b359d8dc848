// The instrument core on its own: gestures in, bytes out, through TMidiOut on the recording
// service. The board is 992 x 398 pixels, the base note 72 and the range 18 each way, as the
// window starts; a press plays as the window's press does (start, the move steps, note-on).
// The clock stands still unless a test moves it.
#include "play/Instrument.h"
#include "support/RecordingMidiOutService.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

constexpr BoardSize Board{992, 398};

class Player {
public:
    explicit Player(StartOptions options = {})
        : FInstrument(FMidi, std::move(options), [this] { return FNow; }) {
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
    /// Lets ms pass as the window does while a note rounds: a tick every 5 ms while wanted.
    /// The newest note's pitch after each tick that sent its bend.
    std::vector<double> Wait(int ms) {
        std::vector<double> newest;
        for (int waited = 0; waited < ms; waited += 5) {
            FNow += std::chrono::milliseconds(5);
            if (FInstrument.TickWanted()) {
                if (const std::optional<Played> played = FInstrument.Tick()) {
                    newest.push_back(played->pitch);
                }
            }
        }
        return newest;
    }

    /// What was sent since the last call, as "E0 00 40".
    Strings Sent() {
        Strings sent = FService.AllHex();
        FService.ClearRecords();
        return sent;
    }

    RecordingMidiOutService FService;
    TMidiOut FMidi{FService};
    std::chrono::steady_clock::time_point FNow{};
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
        {700, 50, {"E0 29 5A", "B0 0B 6F"}},  {300, 300, {"E0 5A 26", "B0 0B 1F"}},
        {0, 398, {"E0 00 00", "B0 0B 00"}},   {992, 0, {"E0 7F 7F", "B0 0B 7F"}},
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

// x 504 plays 72.29, 29 cents sharp of C (E0 04 41); C is E0 00 40. x 520 plays 72.87,
// nearest C# (E0 47 43); x 560 plays 74.32, nearest D (E0 0E 47).
TEST(Instrument, RoundingBendsAHeldNoteToItsNoteWhileThePointerStandsStill) {
    StartOptions options;
    options.roundMs = 100;
    Player player(options);
    player.Press(Left, 504, 199);
    EXPECT_EQ(player.Sent(), (Strings{"E0 04 41", "B0 0B 40", "90 48 7F"}));
    EXPECT_TRUE(player.FInstrument.TickWanted());
    // Bends alone, ever lower, until C; within a cent (5 bend steps) after 5 x 100 ms, then on
    // C exactly, and nothing more.
    const std::vector<double> newest = player.Wait(500);
    Strings sent = player.Sent();
    ASSERT_GT(sent.size(), 20u);
    const auto bend = [](const std::string& message) {
        return std::stoi(message.substr(6, 2), nullptr, 16) * 128 +
               std::stoi(message.substr(3, 2), nullptr, 16) - 8192;
    };
    for (std::size_t i = 1; i < sent.size(); ++i) {
        ASSERT_EQ(sent[i].substr(0, 2), "E0") << sent[i];
        ASSERT_LT(bend(sent[i]), bend(sent[i - 1])) << sent[i];
    }
    EXPECT_LE(bend(sent.back()), 5) << sent.back();
    ASSERT_FALSE(newest.empty());
    EXPECT_NEAR(newest.back(), 72, 0.01); // what the status line names
    (void)player.Wait(500);
    const Strings after = player.Sent();
    sent.insert(sent.end(), after.begin(), after.end());
    EXPECT_EQ(sent.back(), "E0 00 40");
    // A move up and down the board keeps the pitch and asks for nothing more; one across it
    // moves it, and the ticks bring it to C#.
    player.Move(Left, 504, 50);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "B0 0B 6F"}));
    EXPECT_FALSE(player.FInstrument.TickWanted());
    player.Move(Left, 520, 50);
    EXPECT_EQ(player.Sent().front(), "E0 08 42"); // from C by the move itself: 264
    (void)player.Wait(1500);
    sent = player.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "E0 47 43");
    player.Release(Left);
    EXPECT_EQ(player.Sent(), (Strings{"80 48 00"}));
    EXPECT_FALSE(player.FInstrument.TickWanted());

    // Off, nothing rounds and nothing asks for ticks.
    Player off;
    off.Press(Left, 504, 199);
    EXPECT_EQ(off.Sent(), (Strings{"E0 04 41", "B0 0B 40", "90 48 7F"}));
    EXPECT_FALSE(off.FInstrument.TickWanted());
    EXPECT_EQ(off.FInstrument.Tick(), std::nullopt);
    EXPECT_TRUE(off.Sent().empty());
}

TEST(Instrument, InMpeEachNoteRoundsOnItsOwn) {
    StartOptions options;
    options.mpe = true;
    options.roundMs = 100;
    Player player(options);
    player.Press(Left, 504, 200);
    (void)player.Wait(100);
    player.Press(Right, 560, 200);
    const std::vector<double> newest = player.Wait(1500);
    std::map<char, std::string> last;
    for (const std::string& sent : player.Sent()) {
        if (sent[0] == 'E') {
            last[sent[1]] = sent;
        }
    }
    EXPECT_EQ(last, (std::map<char, std::string>{{'1', "E1 00 40"}, {'2', "E2 0E 47"}}));
    // The status line follows the newest note, D.
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back(), BendPitch(910, 72, 18));
    // A release leaves the other note rounding on its own.
    player.Release(Left);
    player.Move(Right, 520, 200);
    EXPECT_TRUE(player.FInstrument.TickWanted());
    (void)player.Wait(1500);
    const Strings sent = player.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "E2 47 43");
}

// The first bend of each note is its note's own, with or without rounding over time, and
// nothing rounds after it while the pointer stands still.
TEST(Instrument, RoundInitialStartsEachNoteOnItsNote) {
    for (const bool mpe : {false, true}) {
        for (const int ms : {0, 100}) {
            SCOPED_TRACE(testing::Message() << (mpe ? "MPE, " : "") << ms << " ms");
            StartOptions options;
            options.mpe = mpe;
            options.roundMs = ms;
            options.roundInitial = true;
            Player player(options);
            player.Press(Left, 504, 200);
            EXPECT_EQ(player.Sent().front(), mpe ? "E1 00 40" : "E0 00 40");
            player.Release(Left);
            (void)player.Sent();
            player.Press(Right, 560, 200);
            EXPECT_EQ(player.Sent().front(), mpe ? "E2 0E 47" : "E0 0E 47");
            EXPECT_FALSE(player.FInstrument.TickWanted());
            EXPECT_TRUE(player.Wait(100).empty());
            EXPECT_TRUE(player.Sent().empty());
        }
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
    EXPECT_EQ(player.Sent(), (Strings{"B1 7B 00", "B2 7B 00", "B0 65 00", "B0 64 06", "B0 06 00"}));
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
