// The settings sequence as one function: the bytes for the output in use (the window's start and
// every change) and for a receiver that has heard nothing (a take's start, a peer that
// connects), with one channel and with an MPE zone.
#include "play/SettingsSequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

Strings Hex(const std::vector<TMidiShortMsg>& messages) {
    Strings hex;
    for (const TMidiShortMsg& m : messages) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X", m.Status, m.Data1, m.Data2);
        hex.push_back(text);
    }
    return hex;
}

// The settings of one channel for the output in use, as the window sends them.
Strings InUse(int c, int program, int range) {
    char text[6][16];
    std::snprintf(text[0], 16, "%02X 7B 00", 0xB0 + c);
    std::snprintf(text[1], 16, "%02X %02X 00", 0xC0 + c, program);
    std::snprintf(text[2], 16, "%02X 65 00", 0xB0 + c);
    std::snprintf(text[3], 16, "%02X 64 00", 0xB0 + c);
    std::snprintf(text[4], 16, "%02X 06 %02X", 0xB0 + c, range);
    std::snprintf(text[5], 16, "%02X 00 40", 0xE0 + c);
    return Strings(std::begin(text), std::end(text));
}

Strings Joined(std::vector<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

OutputState Zone(int program, int range) {
    OutputState state;
    state.mpeMembers = 15;
    for (int c = 0; c < 16; ++c) {
        state.channels.push_back({c, program, range, 0, {}});
    }
    return state;
}

TEST(SettingsSequence, ForTheOutputInUseAndForANewReceiver) {
    OutputState plain;
    plain.channels = {{0, 79, 18, 0, {}}};

    OutputState channelChange;
    channelChange.channels = {{15, 0, 36, 0, {}}};
    channelChange.channelsLeft = {3};

    OutputState mpeOff;
    mpeOff.channels = {{0, 79, 18, 0, {}}};
    mpeOff.channelsLeft = {1, 2};
    mpeOff.zoneClosed = true;

    OutputState playing;
    playing.channels = {{2, 40, 2, 3369, TMidiShortMsg{0xB2, 0x0B, 0x6F, 0}}};

    OutputState zone = Zone(79, 48);
    zone.channels[5].bend = -8192;
    zone.channels[5].loudness = TMidiShortMsg{0xD5, 0x40, 0, 0};

    Strings zoneInUse{"B0 65 00", "B0 64 06", "B0 06 0F"};
    for (int c = 0; c < 16; ++c) {
        const Strings channel = InUse(c, 79, 48);
        zoneInUse.insert(zoneInUse.end(), channel.begin(), channel.end());
    }
    zoneInUse[3 + 5 * 6 + 5] = "E5 00 00";

    const struct {
        const char* what;
        OutputState state;
        Receiver receiver;
        Strings bytes;
    } cases[] = {
        {"the start: the specified bytes", plain, Receiver::InUse, InUse(0, 79, 18)},
        {"a new channel: the notes left end first", channelChange, Receiver::InUse,
         Joined({{"B3 7B 00"}, InUse(15, 0, 36)})},
        {"MPE off: the notes left end, the zone closes", mpeOff, Receiver::InUse,
         Joined({{"B1 7B 00", "B2 7B 00", "B0 65 00", "B0 64 06", "B0 06 00"}, InUse(0, 79, 18)})},
        {"MPE: the zone, then every channel", zone, Receiver::InUse, zoneInUse},
        {"a new receiver: the state, each RPN closed, nothing ended",
         playing,
         Receiver::New,
         {"C2 28 00", "B2 65 00", "B2 64 00", "B2 06 02", "B2 65 7F", "B2 64 7F", "E2 29 5A",
          "B2 0B 6F"}},
        {"a new receiver of a zone", zone, Receiver::New, {}},
    };
    for (const auto& c : cases) {
        const Strings sent = Hex(SettingsSequence(c.state, c.receiver));
        if (c.bytes.empty()) {
            // The zone for a new receiver: its configuration closed by the null, then 16
            // channels of 7 messages each and the one loudness message.
            ASSERT_EQ(sent.size(), 5u + 16 * 7 + 1) << c.what;
            EXPECT_EQ(
                Strings(sent.begin(), sent.begin() + 6),
                (Strings{"B0 65 00", "B0 64 06", "B0 06 0F", "B0 65 7F", "B0 64 7F", "C0 4F 00"}))
                << c.what;
            EXPECT_EQ(Strings(sent.begin() + 5 + 5 * 7, sent.begin() + 5 + 6 * 7 + 1),
                      (Strings{"C5 4F 00", "B5 65 00", "B5 64 00", "B5 06 30", "B5 65 7F",
                               "B5 64 7F", "E5 00 00", "D5 40 00"}))
                << c.what;
            continue;
        }
        EXPECT_EQ(sent, c.bytes) << c.what;
    }
}

} // namespace

} // namespace aerolyre
