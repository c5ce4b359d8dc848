// The instrument core on its own: gestures in, bytes out, through TMidiOut on the recording
// service. The board is 992 x 398 pixels, the base note 72 and the range 18 each way, as the
// window starts; a press plays as the window's press does (start, the move steps, note-on).
// The clock stands still unless a test moves it.
#include "play/Instrument.h"
#include "midi/SoundingNotes.h"
#include "support/CorePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

const NoteSource Left = NoteSource::Pointer(1);
const NoteSource Right = NoteSource::Pointer(2);

// The pitch of board position x as the board's formula gives it, at base note 72 and 18
// semitones each way.
double PositionPitch(int x) {
    const int bend = static_cast<int>(std::trunc((16384.0 / Board.width) * x)) - 8192;
    return std::clamp(bend, -8192, 8191) / 8192.0 * 18 + 72;
}

// One message as sent: "E1 29 5A" -> status E1, data 29 and 5A.
struct ShortMessage {
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    int Kind() const { return status & 0xF0; }
    int Channel() const { return status & 0x0F; }
    int Bend() const { return data1 + data2 * 128 - 8192; }
};

std::vector<ShortMessage> Parsed(const Strings& sent) {
    std::vector<ShortMessage> messages;
    for (const std::string& text : sent) {
        unsigned status = 0;
        unsigned data1 = 0;
        unsigned data2 = 0;
        EXPECT_EQ(std::sscanf(text.c_str(), "%x %x %x", &status, &data1, &data2), 3) << text;
        messages.push_back(
            {static_cast<int>(status), static_cast<int>(data1), static_cast<int>(data2)});
    }
    return messages;
}

std::string Bytes(int status, int data1, int data2) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", status, data1, data2);
    return text;
}

std::string BendBytes(int channel, int bend) {
    return Bytes(0xE0 + channel, (bend + 8192) & 0x7F, (bend + 8192) >> 7);
}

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
        PlayOptions options;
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
    PlayOptions options;
    options.loudness = LoudnessTarget::Velocity;
    Player player(options);
    player.Press(Left, 496, 397);
    EXPECT_EQ(player.Sent(), (Strings{"E0 00 40", "90 48 01"}));
}

TEST(Instrument, APensPressureSetsTheLoudnessWhenAsked) {
    PlayOptions options;
    Player plain(options);
    plain.Press(Left, 496, 0, 0.5);
    EXPECT_EQ(plain.Sent(), (Strings{"E0 00 40", "B0 0B 7F", "90 48 7F"}));
    options.penPressure = true;
    Player pen(options);
    pen.Press(Left, 496, 0, 0.5);
    EXPECT_EQ(pen.Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));
}

TEST(Instrument, SnapSendsTheBendOfThePulledPitch) {
    PlayOptions options;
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

// A tuning's degrees, from its definition: degree 0 at zero, then each pitch of one period in
// semitones, repeated every period.
std::vector<double> Degrees(double zero, const std::vector<double>& period) {
    std::vector<double> degrees;
    for (int m = -6; m <= 6; ++m) {
        degrees.push_back(zero + m * period.back());
        for (std::size_t d = 0; d + 1 < period.size(); ++d) {
            degrees.push_back(zero + m * period.back() + period[d]);
        }
    }
    return degrees;
}

std::vector<double> EqualSteps(int steps, double period) {
    std::vector<double> pitches;
    for (int k = 1; k <= steps; ++k) {
        pitches.push_back(k * period / steps);
    }
    return pitches;
}

std::vector<double> Ratios(const std::vector<double>& ratios) {
    std::vector<double> pitches;
    for (const double ratio : ratios) {
        pitches.push_back(12 * std::log2(ratio));
    }
    return pitches;
}

// Snap at 100 % on a tuning: across the whole board, every pitch sent lies on the degree
// nearest to the position's pitch, to within a bend step; with the settings' range and with a
// fixed one.
TEST(Instrument, SnapOnATuningSendsTheNearestDegree) {
    const std::string folder = AEROLYRE_TUNINGS_SOURCE_DIR;
    const double justZero = 69 - 12 * std::log2(5.0 / 3); // A, degree 5, at 440 Hz
    const struct {
        const char* tuning;
        const char* mapping; // .kbm text, or none
        std::vector<double> degrees;
    } cases[] = {
        {"19-edo.scl", nullptr, Degrees(60, EqualSteps(19, 12))},
        {"31-edo.scl", nullptr, Degrees(60, EqualSteps(31, 12))},
        {"bohlen-pierce.scl", nullptr, Degrees(60, EqualSteps(13, 12 * std::log2(3.0)))},
        {"just-major.scl", nullptr,
         Degrees(60, Ratios({9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2}))},
        {"just-major.scl", "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n",
         Degrees(justZero, Ratios({9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2}))},
    };
    for (const auto& c : cases) {
        for (const int bendRange : {0, 2}) {
            SCOPED_TRACE(std::string(c.tuning) + (c.mapping ? " with a mapping" : "") +
                         ", bend range " + std::to_string(bendRange));
            PlayOptions options;
            options.tuning = ReadTuning(folder + "/" + c.tuning).value;
            ASSERT_TRUE(options.tuning);
            if (c.mapping != nullptr) {
                options.keyboardMapping = ParseKeyboardMapping(c.mapping, "m.kbm").value;
                ASSERT_TRUE(options.keyboardMapping);
            }
            options.snapPercent = 100;
            options.bendRange = bendRange;
            Player player(options);
            const int range = bendRange > 0 ? bendRange : 18;
            player.Press(Left, 1, 200);
            int key = Parsed(player.Sent()).back().data1;
            int checked = 0;
            // The degrees a note can sound: on the base note, as far as the bend goes; struck
            // again with a bend range of its own, any.
            const double lowest = bendRange > 0 ? 0 : 54;
            const double highest = bendRange > 0 ? 127 : 72 + 18 * 8191 / 8192.0;
            for (int x = 1; x <= Board.width; ++x) {
                SCOPED_TRACE("x " + std::to_string(x));
                const double pitch = PositionPitch(x);
                double nearest = 1e9;
                for (const double degree : c.degrees) {
                    if (degree >= lowest && degree <= highest) {
                        nearest = std::min(nearest, std::abs(degree - pitch));
                    }
                }
                player.Move(Left, x, 200);
                const std::vector<ShortMessage> sent = Parsed(player.Sent());
                const auto bend = std::find_if(sent.begin(), sent.end(), [](const ShortMessage& m) {
                    return m.Kind() == 0xE0;
                });
                ASSERT_NE(bend, sent.end());
                if (sent.back().Kind() == 0x90) {
                    key = sent.back().data1;
                }
                const double played = key + bend->Bend() * range / 8192.0;
                double onDegree = 1e9;
                for (const double degree : c.degrees) {
                    // A degree that can sound nearest to the position's pitch (of two, either),
                    // also at the board's ends.
                    if (degree >= lowest && degree <= highest &&
                        std::abs(std::abs(degree - pitch) - nearest) < 1e-9) {
                        onDegree = std::min(onDegree, std::abs(played - degree));
                    }
                }
                ASSERT_LE(onDegree, range / 8192.0) << "played " << played;
                ++checked;
            }
            EXPECT_EQ(checked, Board.width);
            player.Release(Left);
        }
    }
}

// x 504 plays 72.29, 29 cents sharp of C (E0 04 41); C is E0 00 40. x 520 plays 72.87,
// nearest C# (E0 47 43); x 560 plays 74.32, nearest D (E0 0E 47).
TEST(Instrument, RoundingBendsAHeldNoteToItsNoteWhileThePointerStandsStill) {
    PlayOptions options;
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
    PlayOptions options;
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
// With the snap at its full and rounding over time, a vibrato right at the middle between two
// notes stays on one of them: every pitch sent is a note, and after a moment always the same.
TEST(Instrument, AFullSnapWithRoundingKeepsAVibratoOnOneNote) {
    PlayOptions options;
    options.snapPercent = 100;
    options.roundMs = 100;
    Player player(options);
    // 72.5 is x = 504 on the board; a vibrato of 10 pixels (about +-0.36 semitone) at 5 Hz.
    const auto x = [](double t) {
        return 504 + static_cast<int>(std::lround(10 * std::sin(2 * std::numbers::pi * 5 * t)));
    };
    player.Press(Left, x(0), 200);
    std::set<int> notes;
    double offNote = 0;
    for (int ms = 5; ms <= 2000; ms += 5) {
        player.FNow += std::chrono::milliseconds(5);
        if (ms % 10 == 0) {
            player.Move(Left, x(ms / 1000.0), 200);
        } else if (player.FInstrument.TickWanted()) {
            (void)player.FInstrument.Tick();
        }
        for (const ShortMessage& m : Parsed(player.Sent())) {
            if (m.Kind() != 0xE0) {
                continue;
            }
            const double pitch = 72 + m.Bend() * 18 / 8192.0;
            offNote = std::max(offNote, std::abs(pitch - std::round(pitch)));
            if (ms > 500) {
                notes.insert(static_cast<int>(std::lround(pitch)));
            }
        }
    }
    EXPECT_LE(offNote, 18 / 8192.0); // within a bend step
    EXPECT_EQ(notes.size(), 1u);
}

TEST(Instrument, RoundInitialStartsEachNoteOnItsNote) {
    for (const bool mpe : {false, true}) {
        for (const int ms : {0, 100}) {
            SCOPED_TRACE(testing::Message() << (mpe ? "MPE, " : "") << ms << " ms");
            PlayOptions options;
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

// Rounding aims at a tuning's degrees, and with a fixed bend range its own motion strikes the
// note again once it goes beyond the key's reach. x 515 plays 72.69, nearest 19-step degree
// 72.63; x 543 plays 73.71 from key 72 (reach 1.75 at a range of 2), rounding to 74 beyond it.
TEST(Instrument, RoundingAimsAtATuningsDegreesAndStrikesAgainBeyondTheReach) {
    PlayOptions tuned;
    tuned.roundMs = 100;
    tuned.tuning = ReadTuning(std::string(AEROLYRE_TUNINGS_SOURCE_DIR) + "/19-edo.scl").value;
    ASSERT_TRUE(tuned.tuning);
    Player player(tuned);
    player.Press(Left, 515, 199);
    const std::vector<double> newest = player.Wait(1500);
    ASSERT_FALSE(newest.empty());
    EXPECT_NEAR(newest.back(), 60 + 20 * 12.0 / 19, 18.0 / 8192);
    EXPECT_FALSE(player.FInstrument.TickWanted());

    PlayOptions fixed;
    fixed.roundMs = 100;
    fixed.bendRange = 2;
    Player restruck(fixed);
    restruck.Press(Left, 543, 199);
    EXPECT_EQ(restruck.Sent().back(), "90 48 7F");
    (void)restruck.Wait(1500);
    const Strings sent = restruck.Sent();
    // Bends on key 72 up to its reach, then the note-off, the bend from 74, the loudness and
    // the note-on; then bends on 74 to its centre.
    const auto off = std::find(sent.begin(), sent.end(), "80 48 00");
    ASSERT_NE(off, sent.end());
    ASSERT_GE(sent.end() - off, 4);
    EXPECT_EQ(off[1].substr(0, 2), "E0");
    EXPECT_EQ(off[2], "B0 0B 40");
    EXPECT_EQ(off[3], "90 4A 7F");
    for (auto m = sent.begin(); m != sent.end(); ++m) {
        if (m < off || m > off + 3) {
            EXPECT_EQ(m->substr(0, 2), "E0") << *m;
        }
    }
    EXPECT_EQ(sent.back(), "E0 00 40");
    restruck.Release(Left);
    EXPECT_EQ(restruck.Sent(), (Strings{"80 4A 00"}));
}

TEST(Instrument, MpeGivesEachGestureItsOwnChannelAndStealsTheOldest) {
    PlayOptions options;
    options.mpe = true;
    Player player(options);
    player.Press(Left, 496, 200);
    EXPECT_EQ(player.Sent(), (Strings{"E1 00 40", "B1 0B 3F", "91 48 7F"}));
    player.Press(NoteSource::Touch(7), 520, 200);
    EXPECT_EQ(player.Sent(), (Strings{"E2 0C 43", "B2 0B 3F", "92 48 7F"}));
    EXPECT_EQ(player.FInstrument.MovingPointers(), std::vector<NoteSource>{Left});
    EXPECT_TRUE(player.FInstrument.Newest(NoteSource::Touch(7)));
    player.Move(NoteSource::Touch(7), 496, 0);
    EXPECT_EQ(player.Sent(), (Strings{"E2 00 40", "B2 0B 7F"}));
    // A gesture without a note plays nothing.
    player.Move(Right, 496, 0);
    EXPECT_TRUE(player.Sent().empty());
    player.Release(Left);
    EXPECT_EQ(player.Sent(), (Strings{"81 48 00"}));
    EXPECT_FALSE(player.FInstrument.PointerNotesHeld());
    EXPECT_TRUE(player.FInstrument.NotesHeld());
    player.Release(NoteSource::Touch(7));
    EXPECT_EQ(player.Sent(), (Strings{"82 48 00"}));

    // Fifteen touches fill the zone; a sixteenth ends the oldest (on channel 4, the one left
    // free longest when the first touch came) and takes its channel.
    for (int t = 0; t < 15; ++t) {
        player.Press(NoteSource::Touch(t), 496, 200);
    }
    (void)player.Sent();
    player.Press(NoteSource::Touch(15), 496, 200);
    EXPECT_EQ(player.Sent(), (Strings{"83 48 00", "E3 00 40", "B3 0B 3F", "93 48 7F"}));
    // A second press of a gesture that still holds its note (its release never came) ends it
    // first.
    player.Press(NoteSource::Touch(15), 496, 200);
    EXPECT_EQ(player.Sent().front(), "83 48 00");
}

TEST(Instrument, TheSettingsEndTheNotesLeftBehindAndSwitchTheZone) {
    PlayOptions options;
    Player player(options);
    player.Press(Left, 496, 200);
    (void)player.Sent();
    // Channel 1 to 3 while a note sounds: the old channel's notes end first, then the new
    // channel's settings.
    player.Settings({2, 72, 18});
    EXPECT_EQ(player.Sent(), (Strings{"B0 7B 00", "B2 7B 00", "C2 4F 00", "B2 65 00", "B2 64 00",
                                      "B2 06 12", "E2 00 40"}));
    EXPECT_EQ(player.FInstrument.ChannelsInUse(), std::vector<int>{2});

    // MPE on: the zone's configuration first, then every channel is in use.
    options.mpe = true;
    player.FInstrument.SetOptions(options);
    player.Settings({2, 72, 18});
    Strings sent = player.Sent();
    ASSERT_EQ(sent.size(), 3u + 16 * 6);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 4),
              (Strings{"B0 65 00", "B0 64 06", "B0 06 0F", "B0 7B 00"}));
    EXPECT_EQ(sent.back(), "EF 00 40");
    EXPECT_TRUE(player.FInstrument.Mpe());
    EXPECT_EQ(player.FInstrument.ChannelsInUse().size(), 16u);

    // MPE off with two notes held on channels 2 and 3: those end, the zone closes.
    player.Press(Left, 496, 200);
    player.Press(Right, 520, 200);
    (void)player.Sent();
    options.mpe = false;
    player.FInstrument.SetOptions(options);
    player.Settings({0, 72, 18});
    sent = player.Sent();
    ASSERT_EQ(sent.size(), 5u + 6);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 6),
              (Strings{"B1 7B 00", "B2 7B 00", "B0 65 00", "B0 64 06", "B0 06 00", "B0 7B 00"}));
    EXPECT_FALSE(player.FInstrument.Mpe());
}

// With a fixed bend range, a press plays from the base note while it reaches the pitch within
// the range less a quarter semitone, else from the key nearest to the pitch; the bend is the
// rest, at that range.
TEST(Instrument, AFixedBendRangePlaysEachPositionFromItsKey) {
    const struct {
        int x;
        int range2, key2, bend2;
        int range12, key12, bend12;
        int range24, key24, bend24;
    } cases[] = {
        // x, then the range, key and bend at each range, for the pitch after //
        {496, 2, 72, 0, 12, 72, 0, 24, 72, 0},            // 72
        {520, 2, 72, 3564, 12, 72, 594, 24, 72, 297},     // 72.870: within 1.75 of 72
        {560, 2, 74, 1321, 12, 72, 1586, 24, 72, 793},    // 74.323
        {600, 2, 76, -931, 12, 72, 2576, 24, 72, 1288},   // 75.773
        {700, 2, 79, 1649, 12, 72, 5054, 24, 72, 2527},   // 79.403
        {300, 2, 65, -470, 12, 72, -4857, 24, 72, -2429}, // 64.885
        {1, 2, 54, 144, 12, 54, 24, 24, 72, -6132},       // 54.035: beyond 11.75
        {992, 2, 90, -9, 12, 90, -2, 24, 72, 6143},       // 89.998
        {30, 2, 55, 359, 12, 55, 60, 24, 72, -5773},      // 55.088
    };
    for (const auto& c : cases) {
        const int expected[][3] = {{c.range2, c.key2, c.bend2},
                                   {c.range12, c.key12, c.bend12},
                                   {c.range24, c.key24, c.bend24}};
        for (const auto& [range, key, bend] : expected) {
            SCOPED_TRACE("x " + std::to_string(c.x) + ", range " + std::to_string(range));
            PlayOptions options;
            options.bendRange = range;
            Player player(options);
            EXPECT_EQ(player.FInstrument.SentBendRange(), range);
            player.Press(Left, c.x, 200);
            EXPECT_EQ(player.Sent(),
                      (Strings{BendBytes(0, bend), "B0 0B 3F", Bytes(0x90, key, 0x7F)}));
            player.Release(Left);
            EXPECT_EQ(player.Sent(), (Strings{Bytes(0x80, key, 0)}));
        }
    }
    // Off, the settings' range is sent, as ever.
    Player plain;
    EXPECT_EQ(plain.FInstrument.SentBendRange(), 18);
}

// A slow slide across the board and back with a bend range of 2: every move's bend plays the
// position's pitch from the key sounding, which is struck again, in the order asked, only when
// the pitch lies beyond its reach, on the key nearest to it; one note sounds throughout, and
// none after the release. Without MPE and with it.
TEST(Instrument, AFixedBendRangeStrikesTheNoteAgainWhereItCannotReach) {
    constexpr int Range = 2;
    constexpr double Reach = Range - 0.25;
    // Half a bend step, and a hair for the arithmetic.
    constexpr double Step = Range / 8192.0 / 2 + 1e-9;
    for (const bool mpe : {false, true}) {
        SCOPED_TRACE(mpe ? "MPE" : "one channel");
        PlayOptions options;
        options.bendRange = Range;
        options.mpe = mpe;
        Player player(options);
        SoundingNotes notes;
        const auto track = [&notes](const std::vector<ShortMessage>& messages) {
            for (const ShortMessage& m : messages) {
                notes.Track(midi::ShortMessageView{static_cast<std::uint8_t>(m.status),
                                                   static_cast<std::uint8_t>(m.data1),
                                                   static_cast<std::uint8_t>(m.data2)});
            }
        };
        player.Press(Left, 496, 200);
        std::vector<ShortMessage> press = Parsed(player.Sent());
        ASSERT_EQ(press.size(), 3u);
        track(press);
        int channel = press[2].Channel();
        int key = press[2].data1;
        int strikes = 0;
        std::vector<int> path;
        for (int x = 497; x <= 992; ++x) {
            path.push_back(x);
        }
        for (int x = 991; x >= 0; --x) {
            path.push_back(x);
        }
        for (int x = 1; x <= 496; ++x) {
            path.push_back(x);
        }
        for (const int x : path) {
            SCOPED_TRACE("x " + std::to_string(x));
            const double pitch = PositionPitch(x);
            const double named = player.MovedPitch(Left, x, 200);
            const std::vector<ShortMessage> sent = Parsed(player.Sent());
            track(sent);
            const ShortMessage* bend = nullptr;
            if (sent.size() == 2) {
                // Within reach: the bend and the loudness on the note's channel.
                ASSERT_EQ(sent[0].status, 0xE0 + channel);
                ASSERT_EQ(sent[1].status, 0xB0 + channel);
                ASSERT_LE(std::abs(pitch - key), Reach) << "not struck again beyond reach";
                bend = &sent[0];
            } else {
                ASSERT_EQ(sent.size(), 4u);
                ASSERT_GT(std::abs(pitch - key), Reach) << "struck again within reach";
                if (!mpe) {
                    // Note-off, the new bend, loudness, note-on.
                    ASSERT_EQ(sent[0].status, 0x80);
                    ASSERT_EQ(sent[0].data1, key);
                    ASSERT_EQ(sent[1].status, 0xE0);
                    ASSERT_EQ(sent[2].status, 0xB0);
                    ASSERT_EQ(sent[3].status, 0x90);
                    bend = &sent[1];
                    key = sent[3].data1;
                } else {
                    // The new note on another member channel with its bend and loudness, then
                    // the old note's note-off.
                    const int next = sent[0].Channel();
                    ASSERT_NE(next, channel);
                    ASSERT_GE(next, 1);
                    ASSERT_EQ(sent[0].Kind(), 0xE0);
                    ASSERT_EQ(sent[1].status, 0xB0 + next);
                    ASSERT_EQ(sent[2].status, 0x90 + next);
                    ASSERT_EQ(sent[3].status, 0x80 + channel);
                    ASSERT_EQ(sent[3].data1, key);
                    bend = &sent[0];
                    key = sent[2].data1;
                    channel = next;
                }
                EXPECT_LE(std::abs(pitch - key), 0.5) << "not the key nearest to the pitch";
                ++strikes;
            }
            // The bend follows the pitch exactly, from the key sounding.
            const double played = key + bend->Bend() * Range / 8192.0;
            ASSERT_NEAR(played, pitch, Step);
            ASSERT_NEAR(named, played, 1e-9);
            ASSERT_EQ(notes.Notes().size(), 1u);
            ASSERT_TRUE(notes.IsSounding(channel, key));
        }
        // Up 18 semitones, down 36, up 18, in steps of about 2 (a reach of 1.75 from a key
        // struck within 0.5 of the pitch).
        EXPECT_GE(strikes, 30);
        EXPECT_EQ(key, 72);
        player.Release(Left);
        track(Parsed(player.Sent()));
        EXPECT_TRUE(notes.Empty());
    }
}

// In MPE with every member channel busy, a note that must be struck again stays on its own
// channel, as without MPE, rather than end another finger's note.
TEST(Instrument, AFixedBendRangeInAFullZoneStrikesAgainOnTheNotesOwnChannel) {
    PlayOptions options;
    options.bendRange = 2;
    options.mpe = true;
    Player player(options);
    for (int t = 0; t < 15; ++t) {
        player.Press(NoteSource::Touch(t), 496, 200);
    }
    (void)player.Sent();
    player.Move(NoteSource::Touch(3), 560, 200);
    EXPECT_EQ(player.Sent(), (Strings{"84 48 00", "E4 29 4A", "B4 0B 3F", "94 4A 7F"}));
    player.Release(NoteSource::Touch(3));
    EXPECT_EQ(player.Sent(), (Strings{"84 4A 00"}));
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

    // With a fixed bend range, the state names that range.
    PlayOptions options;
    options.bendRange = 2;
    Player fixed(options);
    fixed.Press(Left, 560, 50);
    (void)fixed.Sent();
    fixed.FService.PeerConnections = 1;
    fixed.FInstrument.GreetNewPeers();
    EXPECT_EQ(fixed.Sent(), (Strings{"C0 4F 00", "B0 65 00", "B0 64 00", "B0 06 02", "B0 65 7F",
                                     "B0 64 7F", "E0 29 4A", "B0 0B 6F"}));
}

} // namespace

} // namespace aerolyre
