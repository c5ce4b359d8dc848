// Standard MIDI Files of format 0: one track, 960 ticks per quarter note at 120 BPM, so one
// tick is about 0.52 ms. Plain C++: no Qt.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace aerolyre::smf {

/// Ticks per quarter note: the header's division.
inline constexpr std::uint16_t TicksPerQuarter = 960;
/// The tempo meta event's value: 500000 µs per quarter note is 120 BPM.
inline constexpr std::uint32_t MicrosPerQuarter = 500000;
/// The largest variable-length quantity (four bytes of seven bits).
inline constexpr std::uint32_t MaxVarLen = 0x0FFFFFFF;
/// Header chunk (14 bytes) and the track chunk's type and length (8 bytes).
inline constexpr std::size_t PreambleSize = 22;

/// Appends value 0..MaxVarLen as a variable-length quantity (1-4 bytes, most significant
/// group first); throws std::out_of_range above MaxVarLen, appending nothing.
void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value);

/// The tick nearest to time from the start of the take; 0 for a negative time.
std::int64_t TickAt(std::chrono::microseconds time);

/// The header chunk and the track chunk's start, for a track of trackLength bytes.
std::array<std::uint8_t, PreambleSize> Preamble(std::uint32_t trackLength);

/// One message as sent to the output, and when, from the start of the take.
struct TimedMessage {
    std::chrono::microseconds time{0};
    std::vector<std::uint8_t> bytes;
};

/// Writes the events of one track: each event's absolute tick comes from its absolute time,
/// so that rounding never adds up over a long take.
class TrackEncoder {
public:
    /// Appends the tempo meta event at tick 0; call once, first.
    void AppendTempo(std::vector<std::uint8_t>& out);

    /// Appends message at time: a channel message (80h-EFh with its own length, 2 or 3
    /// bytes, data bytes 0-7Fh) as it is, a complete system-exclusive message (F0h .. F7h,
    /// data bytes between) as F0h, its length after F0h, and those bytes. Returns false and
    /// appends nothing for anything else (system common and real-time messages have no plain
    /// event in a file). A time before the previous event's counts as the same tick.
    bool Append(std::chrono::microseconds time, std::span<const std::uint8_t> message,
                std::vector<std::uint8_t>& out);

    /// Appends the end-of-track meta event at time (at the previous event's tick when
    /// earlier). Nothing may follow it.
    void AppendEnd(std::chrono::microseconds time, std::vector<std::uint8_t>& out);

    /// The tick of the latest event.
    std::int64_t LastTick() const { return FLastTick; }

private:
    void AppendDelta(std::chrono::microseconds time, std::vector<std::uint8_t>& out);

    std::int64_t FLastTick = 0;
};

/// True for a message TrackEncoder::Append takes.
bool IsRecordable(std::span<const std::uint8_t> message);

/// A whole format-0 file of messages, in their order: the tempo at tick 0, the messages that
/// TrackEncoder::Append takes (others are left out), then the end of the track at the last
/// message's tick. std::length_error when the track passes 4 GiB.
std::vector<std::uint8_t> BuildFile(std::span<const TimedMessage> messages);

} // namespace aerolyre::smf
