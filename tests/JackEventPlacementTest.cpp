#include "devices/jack/JackEventPlacement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Frame = JackEventPlacement::Frame;
constexpr Frame Period = 256;

struct PlacementCase {
    std::string name;
    Frame cycleStart;
    std::vector<Frame> sent;                  // in sending order
    std::vector<std::optional<Frame>> wanted; // the offsets; empty: held for a later cycle
};

// Names the case in gtest's messages in the place of its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class JackEventPlacementCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(JackEventPlacementCases, EachMessageLandsAtItsOffset) {
    const PlacementCase& c = GetParam();
    JackEventPlacement placement(c.cycleStart, Period, Period);
    std::vector<std::optional<Frame>> offsets;
    for (const Frame sent : c.sent) {
        offsets.push_back(placement.Place(sent));
        if (!offsets.back()) {
            break; // the caller stops at the first message held back
        }
    }
    EXPECT_EQ(offsets, c.wanted);
}

const Frame Wrap = 0xFFFFFFFFu;

INSTANTIATE_TEST_SUITE_P(
    Table, JackEventPlacementCases,
    ::testing::Values(
        // Sent during the cycle before: one period later, at their own frames.
        PlacementCase{"OnePeriodLater", 1000, {744, 745, 870, 999}, {0, 1, 126, 255}},
        PlacementCase{"SpacingKept", 1000, {800, 848, 896}, {56, 104, 152}},
        // Late (the callback ran late, or a cycle was missed): as early as order allows.
        PlacementCase{"LateAtStart", 1000, {500, 743}, {0, 0}},
        PlacementCase{"LateAfterOthers", 1000, {800, 900, 600}, {56, 156, 156}},
        // A clock that stepped back never puts a message before the one sent before it.
        PlacementCase{"NeverBeforeThePrevious", 1000, {900, 850, 960}, {156, 156, 216}},
        // Sent during this cycle: due in the next one, and so is every message after it.
        PlacementCase{"HeldForNextCycle", 1000, {800, 1000, 801}, {56, std::nullopt}},
        PlacementCase{"HeldAtTheLastFrame", 1000, {1255}, {std::nullopt}},
        // Further ahead than a running clock can give: out now rather than held for ever.
        PlacementCase{"ImpossiblyAheadGoesNow", 1000, {800, 1256, 5000000}, {56, 56, 56}},
        // The 32-bit frame counter wraps between sending and placing, or in the cycle.
        PlacementCase{"WrapBeforeCycle", 0x40, {Wrap - 0xF, Wrap}, {176, 191}},
        PlacementCase{"WrapInTheCycle",
                      Wrap - 0x7F,
                      {Wrap - 0xFF, Wrap - 0x80, Wrap},
                      {128, 255, std::nullopt}},
        PlacementCase{"WrapHeld", Wrap - 0x7F, {Wrap - 0x7F + 1}, {std::nullopt}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

// A stream of messages a few frames to a few ms apart, sent cycle after cycle across the wrap
// of the frame counter, some while the callback runs (those wait for the next cycle): every
// message leaves exactly one period after it was sent, in order, none lost, none twice.
TEST(JackEventPlacement, StreamLeavesWithConstantLatency) {
    std::deque<Frame> ring;
    std::vector<Frame> sentAll;
    std::vector<Frame> leftAt;
    std::uint32_t seed = 12345;
    auto random = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    Frame cycleStart = Wrap - 20 * Period;
    for (int cycle = 0; cycle < 60; ++cycle, cycleStart += Period) {
        std::vector<Frame> stamps;
        for (Frame at = random(40); at < Period; at += 1 + random(150)) {
            stamps.push_back(cycleStart + at);
        }
        sentAll.insert(sentAll.end(), stamps.begin(), stamps.end());
        // Those sent before the callback reads the ring, then the callback, then the rest.
        const std::size_t early = random(static_cast<std::uint32_t>(stamps.size()) + 1);
        ring.insert(ring.end(), stamps.begin(), stamps.begin() + static_cast<long>(early));
        JackEventPlacement placement(cycleStart, Period, Period);
        Frame previous = 0;
        while (!ring.empty()) {
            const std::optional<Frame> offset = placement.Place(ring.front());
            if (!offset) {
                break;
            }
            ASSERT_LT(*offset, Period);
            ASSERT_GE(*offset, previous);
            previous = *offset;
            leftAt.push_back(cycleStart + *offset);
            ring.pop_front();
        }
        ring.insert(ring.end(), stamps.begin() + static_cast<long>(early), stamps.end());
    }
    ASSERT_GT(leftAt.size(), 100u);
    ASSERT_EQ(ring.size() + leftAt.size(), sentAll.size());
    for (std::size_t i = 0; i < leftAt.size(); ++i) {
        ASSERT_EQ(leftAt[i], sentAll[i] + Period) << "message " << i;
    }
}

} // namespace

} // namespace aerolyre
