// Format-0 Standard MIDI Files byte by byte: variable-length quantities, ticks from times,
// and whole small files.
#include "midi/StandardMidiFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace aerolyre::smf {

namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::microseconds;

// A quantity takes seven bits to a byte, highest group first, with the top bit set on every byte
// but the last: 960 is 7 * 128 + 64, so 0x87, 0x40. The rows pair the largest value of one length
// with the smallest of the next, where an error in the length would show.
TEST(StandardMidiFile, VarLenAtTheEdgesOfEachLength) {
    const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {960, {0x87, 0x40}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, expected] : cases) {
        Bytes out = {0xAA}; // appended, never overwritten
        AppendVarLen(out, value);
        // The expected bytes get the same leading 0xAA, so a call that cleared or overwrote what
        // the vector already held would fail here.
        Bytes whole = {0xAA};
        whole.insert(whole.end(), expected.begin(), expected.end());
        EXPECT_EQ(out, whole) << value;
    }
}

// Four groups of seven bits hold 28 bits, and 0x10000000 is the first value to need 29. The
// refusal must come before the first byte is appended, so that a caller's buffer is not left with
// part of a quantity.
TEST(StandardMidiFile, VarLenRefusesWhatFourBytesCannotHold) {
    Bytes out;
    EXPECT_THROW(AppendVarLen(out, 0x10000000), std::out_of_range);
    EXPECT_TRUE(out.empty());
}

// A tick is 500000 / 960 microseconds, so 261 us is 0.50112 tick and rounds up to 1, while a
// negative time gives 0 and not a negative tick. The rows at an hour show that rounding stays
// exact far from zero; their product with 960 no longer fits 32 bits.
TEST(StandardMidiFile, TicksAreTheNearestToTheTime) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
        {-1000, 0},
        {0, 0},
        {260, 0}, // 0.4992 tick
        {261, 1},
        {521, 1},
        {500000, 960},                        // a quarter note at 120 BPM
        {3'600'000'000, 6'912'000},           // an hour
        {3'600'000'000 + 781, 6'912'000 + 1}, // 1.4995 ticks later
        {3'600'000'000 + 782, 6'912'000 + 2},
    };
    for (const auto& [micros, tick] : cases) {
        EXPECT_EQ(TickAt(microseconds(micros)), tick) << micros << " us";
    }
}

// Wraps track bytes in the header of a format-0 file: one track, 0x03C0 = 960 ticks to a quarter.
// The track length is big-endian with its upper two bytes fixed at zero, so a track given here
// must stay below 65536 bytes.
Bytes File(const Bytes& track) {
    Bytes file = {'M',
                  'T',
                  'h',
                  'd',
                  0,
                  0,
                  0,
                  6,
                  0,
                  0,
                  0,
                  1,
                  0x03,
                  0xC0,
                  'M',
                  'T',
                  'r',
                  'k',
                  0,
                  0,
                  static_cast<std::uint8_t>(track.size() >> 8),
                  static_cast<std::uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

TEST(StandardMidiFile, SmallFilesByteForByte) {
    // A tempo event at tick 0: 0x07A120 is 500000 microseconds to a quarter. BuildFile must write
    // it first in every track, even that of an empty take.
    const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const auto track = [&](Bytes events) {
        events.insert(events.begin(), tempo.begin(), tempo.end());
        return events;
    };
    struct Case {
        std::string name;
        std::vector<TimedMessage> messages;
        Bytes track;
    };
    // Deltas count from the last event written, so dropped messages take no time with them: 600000
    // us is tick 1152 = 9 * 128, written 0x89, 0x00. A time that runs backwards gives delta 0,
    // since a delta cannot be negative.
    const std::vector<Case> cases = {
        {"empty take", {}, track({0x00, 0xFF, 0x2F, 0x00})},
        {"a note of a quarter, then the end on its tick",
         {{microseconds(0), {0x90, 0x3C, 0x64}}, {microseconds(500000), {0x80, 0x3C, 0x40}}},
         track({0x00, 0x90, 0x3C, 0x64, 0x87, 0x40, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00})},
        {"two-byte messages keep two bytes; 1 ms is 2 ticks",
         {{microseconds(1000), {0xC3, 0x4F}},
          {microseconds(2000), {0xD3, 0x7F}},
          {microseconds(2000), {0xE3, 0x00, 0x40}}},
         track(
             {0x02, 0xC3, 0x4F, 0x02, 0xD3, 0x7F, 0x00, 0xE3, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00})},
        {"system exclusive: F0, length after F0, the bytes after F0",
         {{microseconds(0), {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
         track({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00})},
        {"what a file cannot hold is left out, with its time",
         {{microseconds(0), {0xFE}},
          {microseconds(0), {0xF0, 0x7E}},
          {microseconds(0), {0x90, 0x3C, 0xC8}},
          {microseconds(0), {0x90, 0x3C}},
          {microseconds(0), {0xC0, 0x01, 0x02}},
          {microseconds(0), {0xF1, 0x10}},
          {microseconds(0), {}},
          {microseconds(600000), {0xB0, 0x7B, 0x00}}},
         track({0x89, 0x00, 0xB0, 0x7B, 0x00, 0x00, 0xFF, 0x2F, 0x00})},
        {"a time before the previous event's stays on its tick",
         {{microseconds(1000), {0x90, 0x3C, 0x64}}, {microseconds(500), {0x80, 0x3C, 0x00}}},
         track({0x02, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildFile(c.messages), File(c.track)) << c.name;
    }
}

TEST(StandardMidiFile, AGapLongerThanADeltaIsBridged) {
    // 0x0FFFFFFF + 5 ticks: one empty text event carries the most a delta can hold.
    const auto micros = (std::int64_t{0x0FFFFFFF} + 5) * MicrosPerQuarter / TicksPerQuarter;
    // The division above drops less than a microsecond, about 0.002 tick at most, so rounding to
    // the nearest tick still gives 0x0FFFFFFF + 5.
    const std::vector<TimedMessage> messages = {{microseconds(micros), {0x90, 0x3C, 0x64}}};
    const Bytes expected = File({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0xFF, 0xFF, 0x7F,
                                 0xFF, 0x01, 0x00, 0x05, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(BuildFile(messages), expected);
}

} // namespace

} // namespace aerolyre::smf
