/*
 * Checks the record of sounding notes built from raw MIDI messages, and the messages it gives to
 * silence them. The low four bits of a status byte hold the channel, counted from 0 as in
 * IsSounding.
 */
#include "midi/SoundingNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace aerolyre {

namespace {

using Message = std::array<std::uint8_t, 3>;

// Controllers 123 and 120, in that order, for each channel; the tests compare whole lists, so the
// order counts.
std::vector<Message> ChannelOffs() {
    std::vector<Message> offs;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        offs.push_back({static_cast<std::uint8_t>(0xB0 + channel), 123, 0});
        offs.push_back({static_cast<std::uint8_t>(0xB0 + channel), 120, 0});
    }
    return offs;
}

void Track(SoundingNotes& notes, Message message) {
    notes.Track(message);
}

TEST(SoundingNotes, SilencingEndsWhatSoundsThenEveryChannel) {
    SoundingNotes notes;
    Track(notes, {0x90, 72, 127});
    Track(notes, {0x93, 40, 1});
    Track(notes, {0x90, 60, 100});
    Track(notes, {0x80, 60, 64});
    // Note 60 was released, so only 72 and 40 get a note-off, each on its own channel: 0x93 gives
    // 0x83.
    std::vector<Message> expected = {{0x80, 72, 0}, {0x83, 40, 0}};
    for (const Message& off : ChannelOffs()) {
        expected.push_back(off);
    }
    EXPECT_EQ(notes.SilencingMessages(), expected);
}

TEST(SoundingNotes, VelocityZeroAndChannelOffsEndNotes) {
    SoundingNotes notes;
    Track(notes, {0x90, 72, 127});
    Track(notes, {0x90, 72, 0});
    EXPECT_FALSE(notes.IsSounding(0, 72));
    Track(notes, {0x95, 10, 127});
    Track(notes, {0x95, 11, 127});
    // The same key on channel 6 shows that 0xB5 clears channel 5 alone.
    Track(notes, {0x96, 11, 127});
    Track(notes, {0xB5, 123, 0});
    EXPECT_FALSE(notes.IsSounding(5, 10));
    EXPECT_FALSE(notes.IsSounding(5, 11));
    EXPECT_TRUE(notes.IsSounding(6, 11));
    Track(notes, {0xB6, 120, 0});
    EXPECT_FALSE(notes.IsSounding(6, 11));
    EXPECT_EQ(notes.SilencingMessages(), ChannelOffs());
}

TEST(SoundingNotes, OtherMessagesChangeNothing) {
    SoundingNotes notes;
    Track(notes, {0x90, 72, 127});
    Track(notes, {0xB0, 11, 0});
    Track(notes, {0xE0, 0, 0});
    // A program change has two bytes; its 72 is no note.
    notes.Track(std::vector<std::uint8_t>{0xC0, 72});
    EXPECT_TRUE(notes.IsSounding(0, 72));
    notes.Clear();
    EXPECT_FALSE(notes.IsSounding(0, 72));
}

} // namespace

} // namespace aerolyre
