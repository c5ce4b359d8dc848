// MPE channel allocation: the member channel left free longest, and the oldest note's
// channel when all 15 are in use.
#include "play/MpeChannels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aerolyre {

namespace {

// A step frees a channel (free > 0) or takes one and expects it (and whether it was stolen).
struct Step {
    int free;
    int expected;
    bool stolen;
};

TEST(MpeChannels, TakesTheChannelFreedLongestAgoAndStealsTheOldest) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"in order from channel 1", {{0, 1, false}, {0, 2, false}, {0, 3, false}}},
        {"a freed channel waits behind the never used",
         {{0, 1, false}, {1, 0, false}, {0, 2, false}, {0, 3, false}}},
        {"least recently freed first",
         {{0, 1, false},
          {0, 2, false},
          {0, 3, false},
          {2, 0, false},
          {1, 0, false},
          {3, 0, false},
          // 4-15 were never used, then 2, 1, 3 in the order freed.
          {0, 4, false}}},
        {"freeing twice or a channel not in use changes nothing",
         {{0, 1, false}, {1, 0, false}, {1, 0, false}, {7, 0, false}, {0, 2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MpeChannels channels;
        for (const Step& step : c.steps) {
            if (step.free > 0) {
                channels.Free(step.free);
                continue;
            }
            const MpeChannels::Taken taken = channels.Take();
            EXPECT_EQ(taken.channel, step.expected);
            EXPECT_EQ(taken.stolen, step.stolen);
        }
    }
}

TEST(MpeChannels, AllFifteenInUseGiveTheOldestNotesChannelsInTurn) {
    MpeChannels channels;
    for (int c = 1; c <= 15; ++c) {
        ASSERT_EQ(channels.Take().channel, c);
    }
    EXPECT_EQ(channels.InUse(), 15);
    channels.Free(5);
    channels.Free(9);
    // The freed channels come first, in the order freed; then the oldest notes' channels.
    const struct {
        int channel;
        bool stolen;
    } expected[] = {{5, false}, {9, false}, {1, true}, {2, true}, {3, true},
                    {4, true},  {6, true},  {7, true}, {8, true}, {10, true}};
    for (const auto& e : expected) {
        const MpeChannels::Taken taken = channels.Take();
        EXPECT_EQ(taken.channel, e.channel);
        EXPECT_EQ(taken.stolen, e.stolen);
    }
    EXPECT_EQ(channels.InUse(), 15);
    // A stolen channel counts as newly taken: it is stolen again only after the others.
    for (const int next : {11, 12, 13, 14, 15, 5, 9, 1}) {
        EXPECT_EQ(channels.Take().channel, next);
    }
    channels.Reset();
    EXPECT_EQ(channels.InUse(), 0);
    EXPECT_EQ(channels.Take().channel, 1);
}

} // namespace

} // namespace aerolyre
