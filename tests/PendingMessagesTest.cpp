// The messages a busy device refused, as the service keeps them: what goes out once it takes
// messages again and in which order, what is thinned or dropped, and the tally; then random
// streams stalled at random, after which the device sounds exactly the notes the player left
// sounding, and a stall that never ends, which holds at most one message per slot.
#include "devices/PendingMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes hex numbers separated by white space and stops at the first token that is not one; "90 48
// 7F" gives the bytes 0x90, 0x48 and 0x7F, and an empty text gives no bytes.
Bytes FromHex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    unsigned value = 0;
    // The value is read as an unsigned because extracting into a std::uint8_t would read a single
    // character instead of a number.
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// Two upper-case digits per byte with one space between, so the result compares directly with the
// strings in the tables: 0x0B becomes "0B", never "B".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += text.empty() ? "" : " ";
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

// Sends everything kept to a device that takes it all, noting the notes it sounds.
std::vector<std::string> Drain(PendingMessages& pending, SoundingNotes* device = nullptr) {
    std::vector<std::string> sent;
    // Front leaves the message in place, so the loop ends only because PopSent removes it each
    // time; that call also counts the message as sent late.
    while (const auto next = pending.Front()) {
        sent.push_back(Hex(next->Bytes()));
        if (device != nullptr) {
            device->Track(next->Bytes());
        }
        pending.PopSent();
    }
    return sent;
}

// Each refused message must be accounted for exactly once: sent late, superseded, lost, or still
// waiting. Running this after each Keep ties an imbalance to the message that caused it.
void ExpectBalanced(const PendingMessages& pending) {
    const PendingMessages::Tally& t = pending.Counts();
    EXPECT_EQ(t.refused, t.sentLate + t.superseded + t.lost + pending.Size());
}

// One stall from start to finish. Since everything left is drained, the sizes must add up in each
// row: refused equals sent plus superseded plus lost, as in 6 = 3 + 3 + 0 for the bends and
// controllers.
struct Case {
    const char* name;
    std::vector<SoundingNotes::Note> sounding; ///< on the device when the stall began
    std::vector<std::string> refused;
    std::vector<std::string> sent;
    std::uint64_t superseded;
    std::uint64_t lost;
};

TEST(PendingMessages, WhatGoesOutOnceTheDeviceTakesMessagesAgain) {
    // How the counts come about, in the thinning row: E0 00 50 and then E0 7F 7F replace the first
    // bend, and B0 0B 20 replaces B0 0B 10, which makes 3 superseded; the bend on channel 1 has a
    // place of its own. In the last row the 5 lost are two system messages, a program change with
    // a byte too many, a note-on with a byte too few, and a controller number above 7F.
    const Case cases[] = {
        {"a note-off goes before what was refused before it",
         {{0, 72}},
         {"E0 00 40", "B0 0B 64", "80 48 00"},
         {"80 48 00", "E0 00 40", "B0 0B 64"},
         0,
         0},
        {"bends and controllers thin to the newest, in the first one's place",
         {},
         {"E0 00 40", "B0 0B 10", "E0 00 50", "B0 0B 20", "E1 00 30", "E0 7F 7F"},
         {"E0 7F 7F", "B0 0B 20", "E1 00 30"},
         3,
         0},
        {"a note-on whose note ended while waiting goes nowhere, nor does its note-off",
         {},
         {"90 48 7F", "E0 00 50", "80 48 00"},
         {"E0 00 50"},
         2,
         0},
        {"a note-on of velocity 0 ends the note as a note-off does",
         {},
         {"90 48 7F", "90 48 00"},
         {},
         2,
         0},
        {"a note struck again while waiting: the note-off of the note from before still goes",
         {{0, 72}},
         {"90 48 7F", "80 48 00"},
         {"80 48 00"},
         1,
         0},
        {"a kept note-on goes after the note-off before it",
         {{0, 72}},
         {"80 48 00", "90 48 64"},
         {"80 48 00", "90 48 64"},
         0,
         0},
        {"a note struck twice while waiting goes once, with the newest velocity",
         {},
         {"90 48 40", "E0 00 50", "90 48 64"},
         {"90 48 64", "E0 00 50"},
         1,
         0},
        {"all-notes-off and all-sound-off drop the note-ons waiting on their channel only",
         {},
         {"90 3C 64", "91 3C 64", "92 40 64", "B0 7B 00", "B2 78 00"},
         {"B0 7B 00", "B2 78 00", "91 3C 64"},
         2,
         0},
        {"what ends notes keeps its own order",
         {{0, 60}},
         {"B1 78 00", "80 3C 00", "B0 7B 00"},
         {"B1 78 00", "80 3C 00", "B0 7B 00"},
         0,
         0},
        {"reset-all-controllers drops the values it resets, not the volume nor later ones",
         {},
         {"E0 00 50", "B0 0B 10", "B0 07 50", "D0 20", "B1 0B 10", "B0 79 00", "E0 00 60"},
         {"B0 79 00", "B0 07 50", "B1 0B 10", "E0 00 60"},
         3,
         0},
        {"the program and the pressures thin per channel and key",
         {},
         {"C0 01", "D0 10", "C0 02", "A0 3C 10", "A0 3C 20", "D0 20", "A0 3D 30"},
         {"C0 02", "D0 20", "A0 3C 20", "A0 3D 30"},
         3,
         0},
        {"a parameter set twice keeps its order with the newest values",
         {},
         {"B0 65 00", "B0 64 00", "B0 06 12", "B0 65 00", "B0 64 00", "B0 06 18"},
         {"B0 65 00", "B0 64 00", "B0 06 18"},
         3,
         0},
        {"system messages and broken ones are counted lost",
         {},
         {"F8", "F0 7E 7F 09 01 F7", "C0 4F 00", "90 3C", "B0 80 00", "E0 00 40"},
         {"E0 00 40"},
         0,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundingNotes device;
        for (const SoundingNotes::Note& note : c.sounding) {
            // A velocity above 0 is needed here, since a note-on of velocity 0 would end the note
            // instead of starting it.
            device.Track(Bytes{static_cast<std::uint8_t>(0x90 | note.channel),
                               static_cast<std::uint8_t>(note.note), 100});
        }
        PendingMessages pending;
        for (const std::string& message : c.refused) {
            // The device is not updated in this loop: refused messages never reached it, so it
            // keeps showing the notes that sounded when the stall began. That is how Keep can tell
            // a note-off the device needs from one whose note-on never went out.
            pending.Keep(FromHex(message), device);
            ExpectBalanced(pending);
        }
        // Draining comes before the tally is checked, because sentLate grows only as messages are
        // popped as sent.
        EXPECT_EQ(Drain(pending), c.sent);
        const PendingMessages::Tally& tally = pending.Counts();
        EXPECT_EQ(tally.refused, c.refused.size());
        EXPECT_EQ(tally.sentLate, c.sent.size());
        EXPECT_EQ(tally.superseded, c.superseded);
        EXPECT_EQ(tally.lost, c.lost);
        EXPECT_TRUE(pending.Empty());
    }
}

TEST(PendingMessages, FrontIsKeptUntilPoppedAndTheTallyCountsEveryEnd) {
    SoundingNotes device;
    // Note 72 is 0x48, so the note-off 80 48 00 kept below has a sounding note to end and is not
    // dropped as needless.
    device.Track(Bytes{0x90, 72, 100});
    PendingMessages pending;
    EXPECT_FALSE(pending.Front());
    pending.PopSent(); // nothing waits: nothing counted
    pending.PopLost();
    EXPECT_EQ(pending.Counts().refused, 0u);

    for (const char* message : {"80 48 00", "E0 00 50", "B0 0B 10", "C0 05"}) {
        pending.Keep(FromHex(message), device);
    }
    // Raises refused and lost together although nothing is put in the queue, which keeps the tally
    // balanced.
    pending.CountLost(2); // a system-exclusive message refused whole, say
    ASSERT_TRUE(pending.Front());
    EXPECT_EQ(Hex(pending.Front()->Bytes()), "80 48 00");
    EXPECT_EQ(Hex(pending.Front()->Bytes()), "80 48 00"); // asking twice takes nothing
    pending.PopSent();
    pending.PopLost(); // the bend can never go
    EXPECT_EQ(Hex(pending.Front()->Bytes()), "B0 0B 10");
    // The controller and the program change still waiting both count as lost.
    pending.DropAll();
    EXPECT_TRUE(pending.Empty());
    EXPECT_FALSE(pending.Front());
    // Refused is 4 kept plus 2 counted directly. One was sent, and lost is 2 counted directly, 1
    // popped as lost and 2 dropped. The superseded count is not compared by itself, but the
    // balance check forces it to 0: 6 = 1 + 0 + 5 + 0.
    const PendingMessages::Tally expected{6, 1, 0, 5};
    EXPECT_EQ(pending.Counts().refused, expected.refused);
    EXPECT_EQ(pending.Counts().sentLate, expected.sentLate);
    EXPECT_EQ(pending.Counts().lost, expected.lost);
    ExpectBalanced(pending);

    // A fresh tally counts what still waits as refused.
    pending.Keep(FromHex("E0 00 50"), device);
    // The bend kept just before is still waiting, so the new tally starts at 1 refused rather than
    // 0; otherwise sending it later would upset the balance.
    pending.RestartTally();
    EXPECT_EQ(pending.Counts().refused, 1u);
    EXPECT_EQ(pending.Counts().lost, 0u);
    ExpectBalanced(pending);
    // Slots freed by DropAll take messages again.
    EXPECT_EQ(Drain(pending), std::vector<std::string>{"E0 00 50"});
}

// One random channel message of the kinds a player's output has: notes on a few keys so
// that they meet, bends, expression, volume and the channel-wide offs.
Bytes RandomMessage(std::mt19937& random) {
    // Channels 0 to 2 only: DeviceState has room for three channels and indexes by this number
    // without a check.
    const auto channel = static_cast<std::uint8_t>(random() % 3);
    const auto key = static_cast<std::uint8_t>(60 + random() % 4);
    const auto value = static_cast<std::uint8_t>(random() % 128);
    switch (random() % 10) {
    case 0:
    case 1:
        // The velocity runs from 1 to 127 and is never 0, which would turn the note-on into a
        // note-off: a value of 0 gives 1, 126 gives 127, and 127 gives 1 again.
        return {static_cast<std::uint8_t>(0x90 | channel), key,
                static_cast<std::uint8_t>(1 + value % 127)};
    case 2:
        return {static_cast<std::uint8_t>(0x80 | channel), key, 0};
    case 3:
        return {static_cast<std::uint8_t>(0x90 | channel), key, 0};
    case 4:
        // Controller 123 is all-notes-off and 120 all-sound-off.
        return {static_cast<std::uint8_t>(0xB0 | channel),
                random() % 2 ? std::uint8_t{123} : std::uint8_t{120}, 0};
    case 5:
        return {static_cast<std::uint8_t>(0xB0 | channel), 7, value};
    case 6:
        return {static_cast<std::uint8_t>(0xB0 | channel), 11, value};
    // The three remaining draws of ten all give bends, so that several often wait on one channel
    // and have to be thinned.
    default:
        return {static_cast<std::uint8_t>(0xE0 | channel), value,
                static_cast<std::uint8_t>(value / 2)};
    }
}

// What a device holds after a stream: its sounding notes, each channel's bend and its
// expression and volume.
struct DeviceState {
    SoundingNotes notes;
    // Three entries per channel, in the order bend, volume, expression. An entry stays an empty
    // string until a message for it arrives, so two devices that never got one compare equal.
    std::vector<std::string> values = std::vector<std::string>(3 * 3);

    void Take(std::span<const std::uint8_t> message) {
        notes.Track(message);
        const std::size_t channel = message[0] & 0x0F;
        if ((message[0] & 0xF0) == 0xE0) {
            values[channel * 3] = Hex(message);
        } else if ((message[0] & 0xF0) == 0xB0 && (message[1] == 7 || message[1] == 11)) {
            // Expression on channel 1, B1 0B 40, goes to entry 1 * 3 + 2 = 5. The whole message is
            // stored, so a value that landed on the wrong channel shows up as well.
            values[channel * 3 + (message[1] == 7 ? 1 : 2)] = Hex(message);
        }
    }
};

TEST(PendingMessages, AfterAStallTheDeviceEndsWhereThePlayerLeftIt) {
    // The fixed seed makes each run draw the same streams, so the stream number in a failure is
    // enough to find it again.
    std::mt19937 random(20240611);
    for (int stream = 0; stream < 2000; ++stream) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        DeviceState device;   // what the device took
        DeviceState intended; // every message, taken at once
        PendingMessages pending;
        const int length = 1 + static_cast<int>(random() % 40);
        // Lies between 0 and length - 1, so at least the last message is refused in each stream,
        // and at 0 the device takes nothing before the stall.
        const int stallAt = static_cast<int>(random() % static_cast<unsigned>(length));
        for (int i = 0; i < length; ++i) {
            const Bytes message = RandomMessage(random);
            intended.Take(message);
            if (i < stallAt) {
                device.Take(message);
            } else {
                pending.Keep(message, device.notes);
            }
        }
        ExpectBalanced(pending);
        Drain(pending, &device.notes);
        // The equal count catches a note that hangs on the device, and the lookups below catch one
        // that is missing.
        ASSERT_EQ(device.notes.Notes().size(), intended.notes.Notes().size());
        for (const SoundingNotes::Note& note : intended.notes.Notes()) {
            EXPECT_TRUE(device.notes.IsSounding(note.channel, note.note));
        }
    }
}

// The stall starts with the first message, so the device has no values of its own and whatever it
// ends with came out of the queue.
TEST(PendingMessages, TheNewestValuesWinOverAStall) {
    std::mt19937 random(7);
    for (int stream = 0; stream < 500; ++stream) {
        DeviceState device;
        DeviceState intended;
        PendingMessages pending;
        for (int i = 0; i < 30; ++i) {
            const Bytes message = RandomMessage(random);
            intended.Take(message);
            pending.Keep(message, device.notes);
        }
        // Drain is not used here because it tracks notes only; Take records the bend, volume and
        // expression too.
        while (const auto next = pending.Front()) {
            device.Take(next->Bytes());
            pending.PopSent();
        }
        EXPECT_EQ(device.values, intended.values) << "stream " << stream;
    }
}

// A device that never takes anything again: every kind of channel message on every channel,
// over and over, keeps at most one per slot.
TEST(PendingMessages, AStallThatNeverEndsHoldsAtMostOneMessagePerSlot) {
    std::mt19937 random(99);
    SoundingNotes device;
    // With all 2048 notes sounding, a note-off is needed by the device whatever its key, so
    // note-offs are kept rather than dropped and can fill their slots.
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            device.Track(Bytes{static_cast<std::uint8_t>(0x90 | channel),
                               static_cast<std::uint8_t>(note), 100});
        }
    }
    PendingMessages pending;
    std::size_t most = 0;
    for (int i = 0; i < 400000; ++i) {
        // Gives 0x80 to 0xEF, the channel messages; from 0xF0 on they would be system messages,
        // which are counted lost and never wait.
        const auto status = static_cast<std::uint8_t>(0x80 + random() % 0x70);
        const auto data1 = static_cast<std::uint8_t>(random() % 128);
        const auto data2 = static_cast<std::uint8_t>(random() % 128);
        // True for program changes and channel pressure, 0xC0 to 0xDF, which carry one data byte:
        // 0xD5 & 0xE0 is 0xC0, while 0xE5 & 0xE0 is 0xE0. A message of the wrong length would be
        // counted lost and fill no slot.
        const bool twoBytes = (status & 0xE0) == 0xC0;
        pending.Keep(twoBytes ? Bytes{status, data1} : Bytes{status, data1, data2}, device);
        // The peak is what counts, not the size at the end, since an all-notes-off or a reset can
        // shrink the queue at any time.
        most = std::max(most, pending.Size());
    }
    ExpectBalanced(pending);
    EXPECT_LE(most, PendingMessages::MaxSize);
    // Guards the test itself: the upper bound would also hold for a queue that hardly filled.
    EXPECT_GT(most, PendingMessages::MaxSize / 2) << "the stream did not fill the slots";
    EXPECT_EQ(pending.Counts().refused, 400000u);
}

} // namespace

} // namespace aerolyre
