// The parser of a MIDI keyboard's bytes as a table of byte streams and the messages they give,
// and the same streams split at every point.
#include "midi/MidiInputParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<Bytes>;

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. The messages are those finished by the end of the input,
// and a message still incomplete there is not listed.
struct ParseCase {
    const char* name;
    Bytes input;
    Messages messages;
};

// Feeds one event to the caller's parser and returns what that call completed. The parser keeps
// its state between calls, so a message begun in one call comes back from the call that brings its
// last byte.
Messages Parse(MidiInputParser& parser, const Bytes& input) {
    std::vector<ChannelMessage> parsed;
    parser.Feed(input, parsed);
    Messages messages;
    for (const ChannelMessage& message : parsed) {
        messages.emplace_back(message.Bytes().begin(), message.Bytes().end());
    }
    return messages;
}

// A system-exclusive message of size bytes in all, its data counting up.
Bytes SysEx(std::size_t size) {
    // The size must be at least 2: front() and back() of an empty vector are undefined, and at
    // size 1 the end byte would overwrite the start byte.
    Bytes message(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The remainder keeps data below 0x80, so no byte inside reads as a status and ends the
        // message early. Index 0xF7, for one, holds 0x77.
        message[i] = static_cast<std::uint8_t>(i % 0x80);
    }
    // The frame replaces the first and last counted bytes, so SysEx(100000) carries 99998 data
    // bytes.
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

// Takes a copy and drops its last byte, which for a SysEx() message is the 0xF7. The message must
// not be empty.
Bytes WithoutEnd(Bytes message) {
    message.pop_back();
    return message;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Built on the first call, so the table does not depend on the order in which static objects are
// initialised. Its rows turn on one distinction: statuses 0xF0 to 0xF7 end running status and cut
// a message short, while 0xF8 to 0xFF pass through a message without disturbing it. In
// RunningStatus the single 0x90 serves three pairs of data bytes and gives three messages.
const std::vector<ParseCase>& Cases() {
    static const std::vector<ParseCase> cases = {
        {"Empty", {}, {}},
        {"EachKind",
         {0x80, 0x3C, 0x40, 0x91, 0x3C, 0x64, 0xA2, 0x3C, 0x10, 0xB3, 0x07, 0x64, 0xC4, 0x05, 0xD5,
          0x30, 0xE6, 0x00, 0x40},
         {{0x80, 0x3C, 0x40},
          {0x91, 0x3C, 0x64},
          {0xA2, 0x3C, 0x10},
          {0xB3, 0x07, 0x64},
          {0xC4, 0x05},
          {0xD5, 0x30},
          {0xE6, 0x00, 0x40}}},
        {"NoteOnAtVelocityZeroAsItCame", {0x90, 0x3C, 0x00}, {{0x90, 0x3C, 0x00}}},
        {"RunningStatus",
         {0x90, 0x3C, 0x64, 0x3E, 0x64, 0x3C, 0x00},
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}, {0x90, 0x3C, 0x00}}},
        {"RunningStatusOfOneDataByte",
         {0xC0, 0x05, 0x06, 0xD1, 0x10, 0x11, 0xB0, 0x07, 0x64},
         {{0xC0, 0x05}, {0xC0, 0x06}, {0xD1, 0x10}, {0xD1, 0x11}, {0xB0, 0x07, 0x64}}},
        {"RealTimeInsideAMessage",
         {0x90, 0xF8, 0x3C, 0xFE, 0x64, 0xFA, 0x3E, 0xFC, 0x64},
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}},
        {"SystemResetIsRealTimeToo", {0xE0, 0xFF, 0x00, 0x40}, {{0xE0, 0x00, 0x40}}},
        {"SysExDroppedWhole",
         {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 0x3C, 0x64},
         {{0x90, 0x3C, 0x64}}},
        {"RealTimeInsideSysEx",
         {0xF0, 0x41, 0xF8, 0x10, 0xF7, 0x80, 0x3C, 0x00},
         {{0x80, 0x3C, 0x00}}},
        {"SysExEndsRunningStatus",
         {0x90, 0x3C, 0x64, 0xF0, 0x01, 0xF7, 0x3E, 0x64},
         {{0x90, 0x3C, 0x64}}},
        {"UnterminatedSysExEndedByAStatus",
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x80, 0x3C, 0x00},
         {{0x80, 0x3C, 0x00}}},
        {"VeryLongSysEx", Joined({SysEx(100000), {0xB0, 0x40, 0x7F}}), {{0xB0, 0x40, 0x7F}}},
        {"VeryLongUnterminatedSysEx",
         Joined({WithoutEnd(SysEx(70000)), {0xB0, 0x40, 0x00}}),
         {{0xB0, 0x40, 0x00}}},
        {"SystemCommonWithItsData",
         {0xF2, 0x10, 0x20, 0xF1, 0x31, 0xF3, 0x05, 0xF6, 0xF4, 0x01, 0xF5, 0x02, 0x90, 0x3C, 0x64},
         {{0x90, 0x3C, 0x64}}},
        {"SystemCommonEndsRunningStatus",
         {0xB0, 0x07, 0x64, 0xF6, 0x07, 0x50},
         {{0xB0, 0x07, 0x64}}},
        {"DataWithoutStatus", {0x3C, 0x64, 0x7F, 0x90, 0x3C, 0x64}, {{0x90, 0x3C, 0x64}}},
        {"StrayEndOfSysEx",
         {0xF7, 0x3C, 0x64, 0x90, 0x3C, 0x64, 0xF7, 0x3E, 0x64},
         {{0x90, 0x3C, 0x64}}},
        {"ChannelStatusCutsAMessageShort",
         {0x90, 0x3C, 0xB0, 0x07, 0x64, 0xE0, 0x00, 0xC0, 0x05},
         {{0xB0, 0x07, 0x64}, {0xC0, 0x05}}},
        {"SystemStatusCutsAMessageShort",
         {0x90, 0x3C, 0xF3, 0x01, 0x64, 0x80, 0x3C, 0xF0, 0x00, 0xF7, 0x00},
         {}},
        {"RunningStatusAfterACutMessage",
         {0x90, 0x3C, 0x64, 0x3E, 0x90, 0x40, 0x64},
         {{0x90, 0x3C, 0x64}, {0x90, 0x40, 0x64}}},
    };
    return cases;
}

class MidiInputParserTest : public testing::TestWithParam<ParseCase> {};

TEST_P(MidiInputParserTest, GivesTheCompleteChannelMessages) {
    const ParseCase& c = GetParam();
    MidiInputParser parser;
    // The whole stream goes in with a single Feed, the baseline for the split runs below.
    EXPECT_EQ(Parse(parser, c.input), c.messages);
}

// However a sender splits the same bytes into events: in two at every point, and one byte
// at a time.
TEST_P(MidiInputParserTest, GivesTheSameMessagesSplitAnywhere) {
    const ParseCase& c = GetParam();
    // The long ones at some hundred points across them.
    const std::size_t step = c.input.size() / 128 + 1;
    // Both ends count as split points, so one part may be empty, and the empty stream still gets
    // one round. Inputs under 128 bytes have step 1. The stream of 100003 bytes has step 782 and
    // is split at 128 points, from 0 to 99314.
    for (std::size_t at = 0; at <= c.input.size(); at += step) {
        // Each split point needs a new parser, or running status from the round before would leak
        // in. Both halves go through the same one, which has to carry the cut message across.
        MidiInputParser parser;
        Messages messages = Parse(parser, Bytes(c.input.begin(), c.input.begin() + at));
        const Messages rest = Parse(parser, Bytes(c.input.begin() + at, c.input.end()));
        messages.insert(messages.end(), rest.begin(), rest.end());
        EXPECT_EQ(messages, c.messages) << "split at " << at;
    }
    MidiInputParser parser;
    Messages messages;
    for (const std::uint8_t byte : c.input) {
        // Most of these calls return nothing; a message comes from the call whose byte completes
        // it.
        const Messages one = Parse(parser, {byte});
        messages.insert(messages.end(), one.begin(), one.end());
    }
    EXPECT_EQ(messages, c.messages) << "one byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Streams, MidiInputParserTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ParseCase>& param) {
                             // The name arrives as a const char*, and the generator has to return
                             // a std::string.
                             return std::string(param.param.name);
                         });

TEST(MidiInputParser, ResetForgetsAMessageBeingReadAndRunningStatus) {
    MidiInputParser parser;
    // This leaves two things to forget: the running status 0x90 and the data byte 0x3E waiting for
    // its velocity.
    EXPECT_EQ(Parse(parser, {0x90, 0x3C, 0x64, 0x3E}), (Messages{{0x90, 0x3C, 0x64}}));
    parser.Reset();
    // Had the waiting byte survived, 0x64 would complete 0x90 0x3E 0x64; had running status
    // survived, 0x3C 0x64 would make another note-on.
    EXPECT_EQ(Parse(parser, {0x64, 0x3C, 0x64}), Messages{});
    EXPECT_EQ(Parse(parser, {0x80, 0x3C, 0x00}), (Messages{{0x80, 0x3C, 0x00}}));
}

} // namespace

} // namespace aerolyre
