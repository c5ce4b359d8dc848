// Rounding over time on its own: tables of (time, played pitch) in, pitches to send out, with
// the window's ticks every 5 ms in between, towards the chromatic notes.
#include "play/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace aerolyre {

namespace {

const ScaleTargets Chromatic{Scale()};

Rounding::Time At(double seconds) {
    return Rounding::Time{} + std::chrono::duration_cast<Rounding::Time::duration>(
                                  std::chrono::duration<double>(seconds));
}

/// One pitch given out: at a move (with the pitch played) or at a tick.
struct Sent {
    double time;
    double pitch;
    bool move;
    double played;
};

/// Plays played(t) as moves every moveMs from 0 until seconds, with ticks every 5 ms half-way
/// between the window's 5 ms grid and the moves'; what the ticks give once settled is nothing.
std::vector<Sent> Drive(Rounding& rounding, const std::function<double(double)>& played,
                        double seconds, double moveMs = 5) {
    std::vector<Sent> sent;
    const long long moveUs = std::llround(moveMs * 1000);
    long long nextMove = 0;
    long long nextTick = 2500;
    const long long endUs = std::llround(seconds * 1e6);
    while (std::min(nextMove, nextTick) < endUs) {
        if (nextMove <= nextTick) {
            const double t = nextMove / 1e6;
            const double p = played(t);
            sent.push_back({t, rounding.Play(At(t), p, Chromatic), true, p});
            nextMove += moveUs;
        } else {
            const double t = nextTick / 1e6;
            if (const std::optional<double> pitch = rounding.Tick(At(t), Chromatic)) {
                sent.push_back({t, *pitch, false, sent.back().played});
            }
            nextTick += 5000;
        }
    }
    return sent;
}

/// The time-weighted mean and the extent (max - min) of what is sent and of what is played,
/// from `from` to `to` seconds.
struct Window {
    double sentMean = 0;
    double sentExtent = 0;
    double playedExtent = 0;
};
Window Measure(const std::vector<Sent>& sent, double from, double to) {
    Window w;
    double area = 0;
    double covered = 0;
    double lo = 1e9, hi = -1e9, playedLo = 1e9, playedHi = -1e9;
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        const double start = std::max(sent[i].time, from);
        const double end = std::min(sent[i + 1].time, to);
        if (end <= start) {
            continue;
        }
        area += sent[i].pitch * (end - start);
        covered += end - start;
        lo = std::min(lo, sent[i].pitch);
        hi = std::max(hi, sent[i].pitch);
        playedLo = std::min(playedLo, sent[i].played);
        playedHi = std::max(playedHi, sent[i].played);
    }
    w.sentMean = area / covered;
    w.sentExtent = hi - lo;
    w.playedExtent = playedHi - playedLo;
    return w;
}

TEST(Rounding, OffItSendsThePitchAsPlayedAndNeverTicks) {
    Rounding off;
    EXPECT_FALSE(off.Active());
    EXPECT_EQ(off.Play(At(0), 72.3, Chromatic), 72.3);
    EXPECT_EQ(off.Play(At(0.5), 72.31, Chromatic), 72.31);
    EXPECT_EQ(off.Tick(At(1), Chromatic), std::nullopt);
    EXPECT_TRUE(off.Settled());
    EXPECT_EQ(Rounding(RoundingChoice{0, false}).Play(At(0), 72.3, Chromatic), 72.3);
}

// A note held 30 cents sharp with +-20 cents of vibrato: at --round 100 the centre of what is
// sent lies on the note after half a second, and the vibrato keeps its depth. Snap at 100 %
// would keep none of it; at 50 % it would be 15 cents sharp.
TEST(Rounding, AHeldNoteDriftsInTuneAndKeepsItsVibrato) {
    const struct {
        double hertz;
        double sharp;
        double moveMs;
    } cases[] = {
        {5, 0.30, 5}, {4, 0.30, 5}, {8, 0.30, 5}, {5, -0.30, 5}, {5, 0.30, 1}, {5, 0.30, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hertz << " Hz, " << c.sharp << " sharp, a move every "
                                        << c.moveMs << " ms");
        Rounding rounding({100, false});
        const auto played = [&c](double t) {
            return 72 + c.sharp + 0.20 * std::sin(2 * std::numbers::pi * c.hertz * t);
        };
        const std::vector<Sent> sent = Drive(rounding, played, 1.5, c.moveMs);
        ASSERT_EQ(sent.front().pitch, played(0)); // it starts as played
        const Window w = Measure(sent, 0.5, 1.5);
        EXPECT_NEAR(w.sentMean, 72, 0.03);
        EXPECT_GE(w.sentExtent, 0.8 * w.playedExtent);
        EXPECT_LE(w.sentExtent, 1.2 * w.playedExtent);
    }
}

// The pointer standing still: the ticks bring the pitch to the note, within a cent by 5 x MS,
// then stop; a move starts them again.
TEST(Rounding, StandingStillItSettlesOnTheNoteAndTheTicksStop) {
    const struct {
        int ms;
        double played;
        double note;
        double moved; // then played here
        double then;  // the note it settles on from there
    } cases[] = {
        {100, 72.30, 72, 72.80, 73}, {100, 71.70, 72, 71.20, 71}, {50, 72.45, 72, 72.55, 72},
        {400, 60.20, 60, 61.10, 61}, {1, 72.30, 72, 72.80, 73},   {2000, 72.30, 72, 72.0, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms from " << c.played);
        Rounding rounding({c.ms, false});
        EXPECT_EQ(rounding.Play(At(0), c.played, Chromatic), c.played);
        EXPECT_FALSE(rounding.Settled());
        const double settle = 5 * c.ms / 1000.0;
        std::optional<double> last;
        double t = 0.005;
        for (; t <= settle + 1e-9; t += 0.005) {
            const std::optional<double> pitch = rounding.Tick(At(t), Chromatic);
            if (!pitch) {
                ASSERT_TRUE(rounding.Settled()) << "no pitch at " << t << " before settling";
                break;
            }
            last = pitch;
        }
        ASSERT_TRUE(last);
        EXPECT_NEAR(*last, c.note, 0.01);
        // Settled a little later at the latest, exactly on the note; no tick gives anything
        // after that.
        for (int i = 0; i < 100 && !rounding.Settled(); ++i, t += 0.005) {
            last = rounding.Tick(At(t), Chromatic).value_or(*last);
        }
        EXPECT_TRUE(rounding.Settled());
        EXPECT_EQ(*last, c.note);
        EXPECT_EQ(rounding.Tick(At(t + 0.005), Chromatic), std::nullopt);
        EXPECT_EQ(rounding.Tick(At(t + 10), Chromatic), std::nullopt);

        // A move: from where it was sent, by the move; then the ticks go on to the next note.
        t += 10;
        const double moved = rounding.Play(At(t), c.moved, Chromatic);
        EXPECT_NEAR(moved, c.note + (c.moved - c.played), 1e-9);
        int ticks = 0;
        for (std::optional<double> pitch; (pitch = rounding.Tick(At(t += 0.005), Chromatic));) {
            last = pitch;
            ASSERT_LT(++ticks, 4000);
        }
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(*last, c.then);
        EXPECT_EQ(rounding.Play(At(t), c.moved, Chromatic), c.then);
    }
}

// A slide at 10 semitones a second, from a fresh note and from a note held long enough to be
// rounded, up and down, with moves every 5 ms and every 2 ms: each move carries the pitch in
// its direction by no more than it moved, and no tick steps further than a move does; so
// every pitch on the way is sent.
TEST(Rounding, ASlidePassesThroughEveryPitch) {
    const struct {
        double from;
        double speed;
        double heldFirst; // seconds standing still first
        double moveMs;
    } cases[] = {
        {72.30, 10, 0, 5},  {72.30, -10, 0, 5}, {72.30, 10, 1, 5},
        {72.30, -10, 1, 5}, {71.70, 10, 1, 2},  {71.70, -10, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at " << c.speed << " held "
                                        << c.heldFirst << " s, a move every " << c.moveMs << " ms");
        Rounding rounding({100, false});
        const double slide = 0.5;
        const auto played = [&c, slide](double t) {
            return c.from + c.speed * std::clamp(t - c.heldFirst, 0.0, slide);
        };
        const std::vector<Sent> sent = Drive(rounding, played, c.heldFirst + slide);
        const double moveStep = std::abs(c.speed) * c.moveMs / 1000;
        double largestMove = 0;
        for (std::size_t i = 1; i < sent.size(); ++i) {
            const double step = sent[i].pitch - sent[i - 1].pitch;
            if (sent[i].move && sent[i].time > c.heldFirst) {
                const double moved = sent[i].played - sent[i - 1].played;
                ASSERT_GE(step * moved, 0) << "against the move at " << sent[i].time;
                ASSERT_LE(std::abs(step), std::abs(moved) + 1e-9) << "at " << sent[i].time;
                largestMove = std::max(largestMove, std::abs(step));
            } else if (sent[i].time > c.heldFirst) {
                ASSERT_LE(std::abs(step), moveStep) << "a tick at " << sent[i].time;
            }
        }
        EXPECT_GT(largestMove, 0.5 * moveStep);
        // By the slide's end the offset has let go: the pitch is the pointer's.
        EXPECT_NEAR(sent.back().pitch, sent.back().played, 0.05);
    }
}

// The target changes only once the centre is 10 cents past the half-way point: a centre that
// wanders +-5 cents around it keeps its note; each pitch is held a second and a half, long
// enough to settle exactly on the target.
TEST(Rounding, TheTargetHoldsAroundTheHalfWayPoint) {
    const struct {
        const char* what;
        std::vector<double> held;
        std::vector<double> targets;
    } cases[] = {
        {"below, then wandering", {72.45, 72.55, 72.45, 72.55, 72.45}, {72, 72, 72, 72, 72}},
        {"above, then wandering", {72.55, 72.45, 72.55, 72.45}, {73, 73, 73, 73}},
        {"past the band it changes, once",
         {72.45, 72.61, 72.45, 72.55, 72.39, 72.55},
         {72, 73, 73, 73, 72, 72}},
        {"coming from above, it keeps the upper note",
         {72.45, 75.2, 72.45, 72.2},
         {72, 75, 73, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rounding rounding({100, false});
        double t = 0;
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            (void)rounding.Play(At(t), c.held[i], Chromatic);
            std::optional<double> last;
            for (int k = 0; k < 300; ++k) {
                t += 0.005;
                last = rounding.Tick(At(t), Chromatic).value_or(last.value_or(0));
            }
            EXPECT_TRUE(rounding.Settled()) << c.held[i];
            EXPECT_EQ(rounding.Target(), c.targets[i]) << c.held[i];
            EXPECT_EQ(last, c.targets[i]) << c.held[i];
        }
    }
}

// Targets that change under a held note (another scale chosen): a target no longer among
// them gives way to the nearest that is, hysteresis or not.
TEST(Rounding, ATargetThatIsNoLongerOneGivesWay) {
    const ScaleTargets major{*Scale::Parse("C-major")};
    Rounding rounding({100, false});
    (void)rounding.Play(At(0), 73.05, Chromatic);
    double t = 0;
    while (rounding.Tick(At(t += 0.005), Chromatic)) {
    }
    ASSERT_EQ(rounding.Target(), 73);
    (void)rounding.Play(At(t += 0.005), 73.05, major); // C# is no C major note: D is nearer
    std::optional<double> last;
    for (int k = 0; k < 300; ++k) {
        last = rounding.Tick(At(t += 0.005), major).value_or(last.value_or(0));
    }
    EXPECT_EQ(rounding.Target(), 74);
    EXPECT_EQ(last, 74);
}

TEST(Rounding, InitialRoundingStartsOnTheTarget) {
    // With rounding over time it stays there, settled, until it moves.
    Rounding both({100, true});
    EXPECT_EQ(both.Play(At(0), 72.30, Chromatic), 72);
    EXPECT_TRUE(both.Settled());
    EXPECT_EQ(both.Tick(At(0.005), Chromatic), std::nullopt);
    EXPECT_EQ(both.Play(At(1), 72.30, Chromatic), 72);
    EXPECT_NEAR(both.Play(At(1.005), 72.35, Chromatic), 72.05, 1e-9);

    // Without it, the note keeps its correction while it plays around its spot, and lets it
    // go in a slide, which ends where the pointer is.
    Rounding initial({0, true});
    EXPECT_EQ(initial.Play(At(0), 72.70, Chromatic), 73);
    EXPECT_TRUE(initial.Settled());
    const std::vector<Sent> sent = Drive(
        initial,
        [](double t) {
            return t < 1 ? 72.70 + 0.2 * std::sin(2 * std::numbers::pi * 5 * t)
                         : 72.70 + 10 * std::min(t - 1, 0.5);
        },
        2);
    for (const Sent& s : sent) {
        if (s.time < 1) {
            ASSERT_NEAR(s.pitch, s.played + 0.30, 1e-9) << s.time;
        }
    }
    EXPECT_NEAR(sent.back().pitch, 77.70, 0.005);
    EXPECT_TRUE(initial.Settled());
}

// After a slide ends 30 cents sharp of a note, the note lands within a few of the chosen time
// constants: a fast rounding no longer waits for the slow centre that keeps a vibrato.
TEST(Rounding, AfterASlideTheNoteLandsWithinAFewOfItsTimeConstants) {
    const auto landing = [](int ms) {
        Rounding rounding({ms, false});
        // Held a second on C, then a slide of 3 semitones in 0.3 s, then held.
        const std::vector<Sent> sent = Drive(
            rounding, [](double t) { return 72 + 10 * std::clamp(t - 1, 0.0, 0.27); }, 3);
        // When the pitch sent comes within 5 cents of the note, D#, to stay.
        double landed = 3;
        for (auto s = sent.rbegin(); s != sent.rend() && std::abs(s->pitch - 75) <= 0.05; ++s) {
            landed = s->time;
        }
        return landed - 1.27;
    };
    const double fast = landing(20);
    const double slow = landing(200);
    EXPECT_LT(fast, 0.2) << "--round 20";
    EXPECT_LT(landing(50), 0.4) << "--round 50";
    EXPECT_LT(fast, slow / 3) << "--round 200: " << slow;
}

} // namespace

} // namespace aerolyre
