/*
 * Checks the splitting of a byte buffer into whole MIDI messages, and the length that a status
 * byte gives a short message. The rows of one table run through a single parameterised test, which
 * compares both the returned flag and the list of messages. Malformed input makes the split fail,
 * where the input parser's tests expect such bytes to be skipped. A separate table covers the
 * length function.
 */
#include "midi/MidiMessageSplitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace aerolyre {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A row with ok false may still list messages: those completed before the fault stay in the
// output.
struct SplitCase {
    const char* name;
    Bytes input;
    bool ok;
    std::vector<Bytes> messages;
};

class SplitMidiMessagesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitMidiMessagesTest, SplitsIntoWholeMessages) {
    const SplitCase& c = GetParam();
    std::vector<Bytes> messages;
    // The result and the list are checked separately. In ShortThenSysExWithoutEnd the call returns
    // false, yet the note-on ahead of the unfinished message is kept.
    EXPECT_EQ(SplitMidiMessages(c.input, messages), c.ok);
    EXPECT_EQ(messages, c.messages);
}

// Messages are listed in the order they are completed. In RealTimeInsideSysEx the 0xF8 therefore
// comes first, and the system-exclusive message follows without it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitMidiMessagesTest,
    testing::Values(
        SplitCase{"GmReset",
                  {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                  true,
                  {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        SplitCase{"Empty", {}, true, {}},
        SplitCase{"ShortMessagesOfEachLength",
                  {0x90, 0x48, 0x7F, 0xC0, 0x4F, 0xD0, 0x10, 0xE0, 0x00, 0x40, 0xF8, 0xF3, 0x01},
                  true,
                  {{0x90, 0x48, 0x7F},
                   {0xC0, 0x4F},
                   {0xD0, 0x10},
                   {0xE0, 0x00, 0x40},
                   {0xF8},
                   {0xF3, 0x01}}},
        SplitCase{"RunningStatus",
                  {0xB0, 0x65, 0x00, 0x64, 0x00, 0x06, 0x12},
                  true,
                  {{0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x12}}},
        SplitCase{"SysExThenShort",
                  {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7, 0x80, 0x48, 0x00},
                  true,
                  {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, {0x80, 0x48, 0x00}}},
        SplitCase{"RealTimeInsideSysEx",
                  {0xF0, 0x7E, 0xF8, 0x7F, 0xF7},
                  true,
                  {{0xF8}, {0xF0, 0x7E, 0x7F, 0xF7}}},
        SplitCase{"SysExWithoutEnd", {0xF0, 0x41, 0x10}, false, {}},
        SplitCase{"ShortThenSysExWithoutEnd",
                  {0x90, 0x48, 0x7F, 0xF0, 0x7E, 0x7F, 0x09, 0x01},
                  false,
                  {{0x90, 0x48, 0x7F}}},
        SplitCase{"SysExContinuation", {0x09, 0x01, 0xF7}, false, {}},
        SplitCase{"DataWithoutStatus", {0x48, 0x7F}, false, {}},
        SplitCase{"CutShort", {0x90, 0x48}, false, {}},
        SplitCase{"StatusInsideSysEx", {0xF0, 0x41, 0x90, 0x48, 0x7F}, false, {}},
        SplitCase{"StrayEnd", {0xF7}, false, {}},
        SplitCase{"NoRunningStatusAfterSysEx",
                  {0x90, 0x48, 0x7F, 0xF0, 0x01, 0xF7, 0x48, 0x00},
                  false,
                  {{0x90, 0x48, 0x7F}, {0xF0, 0x01, 0xF7}}}),
    [](const testing::TestParamInfo<SplitCase>& param) { return param.param.name; });

TEST(ShortMessageLength, GivesEachKindsLength) {
    // Channel kinds are sampled at varying channels, since the low four bits must not change the
    // length. Length 0 marks bytes that start no short message: 0xF0, 0xF7 and data bytes such as
    // 0x7F.
    const std::vector<std::pair<std::uint8_t, int>> cases = {
        {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF1, 2},
        {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFF, 1}, {0xF0, 0}, {0xF7, 0}, {0x7F, 0}};
    for (const auto& [status, length] : cases) {
        // The cast prints the status as a number; a std::uint8_t would be written as a character.
        EXPECT_EQ(ShortMessageLength(status), length) << std::hex << int(status);
    }
}

} // namespace

} // namespace aerolyre
