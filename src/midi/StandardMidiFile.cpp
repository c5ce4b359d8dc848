/*
 * Encodes timed MIDI messages as a Standard MIDI File with a single track. The encoder keeps the
 * tick of the last event and writes each time as the distance from it, so its calls must follow
 * the order of the track: tempo, messages, end. BuildFile runs that sequence into a buffer first,
 * because the preamble in front of the track has to state the track's length.
 */
#include "midi/StandardMidiFile.h"

#include "midi/MidiMessageSplitter.h"
#include "midi/MidiVocabulary.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace aerolyre::smf {

namespace {

constexpr std::uint8_t MetaEvent = 0xFF;
constexpr std::uint8_t MetaText = 0x01;
constexpr std::uint8_t MetaTempo = 0x51;
constexpr std::uint8_t MetaEndOfTrack = 0x2F;

// Overwrites four bytes in place, highest first; out must have room for them.
void AppendBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

} // namespace

void AppendVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // The limit keeps the value within 28 bits, which is what the four 7-bit groups below can
    // hold.
    if (value > MaxVarLen) {
        throw std::out_of_range("variable-length quantity above 0FFFFFFFh");
    }
    std::uint8_t groups[4];
    int count = 0;
    // Collects the groups lowest first; they are then written in reverse, with the top bit set on
    // all but the last. 200 gives 48h and 01h, written as 81h 48h. The loop runs at least once, so
    // 0 still yields one byte.
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

std::int64_t TickAt(std::chrono::microseconds time) {
    if (time.count() <= 0) {
        return 0;
    }
    // Rounded to the nearest tick; exact in 64 bits for over 300 years.
    return (time.count() * TicksPerQuarter + MicrosPerQuarter / 2) / MicrosPerQuarter;
}

std::array<std::uint8_t, PreambleSize> Preamble(std::uint32_t trackLength) {
    std::array<std::uint8_t, PreambleSize> bytes = {'M',
                                                    'T',
                                                    'h',
                                                    'd',
                                                    0,
                                                    0,
                                                    0,
                                                    6,
                                                    0,
                                                    0, // format 0
                                                    0,
                                                    1, // one track
                                                    static_cast<std::uint8_t>(TicksPerQuarter >> 8),
                                                    static_cast<std::uint8_t>(TicksPerQuarter),
                                                    'M',
                                                    'T',
                                                    'r',
                                                    'k'};
    // The length follows the 14-byte header chunk and the four letters of the track chunk, hence
    // offset 18. It counts only the bytes after itself.
    AppendBigEndian32(bytes.data() + 18, trackLength);
    return bytes;
}

bool IsRecordable(std::span<const std::uint8_t> message) {
    if (message.empty()) {
        return false;
    }
    const std::uint8_t status = message[0];
    const auto isData = [](std::uint8_t byte) { return byte < 0x80; };
    if (status >= 0x80 && status < 0xF0) {
        // The exact length is required, so a message without its status byte or with a second one
        // appended is refused.
        return message.size() == static_cast<std::size_t>(ShortMessageLength(status)) &&
               std::all_of(message.begin() + 1, message.end(), isData);
    }
    // A system-exclusive message must be whole, from F0h to F7h, with only data bytes between; a
    // fragment of one is refused, as are the other system messages.
    return status == midi::SysExStart && message.size() >= 2 && message.back() == midi::SysExEnd &&
           std::all_of(message.begin() + 1, message.end() - 1, isData);
}

void TrackEncoder::AppendTempo(std::vector<std::uint8_t>& out) {
    // The leading 0 is the event's delta time. FLastTick is neither read nor moved, so this
    // belongs at the start of the track. The tempo is a 24-bit number, highest byte first.
    out.insert(out.end(),
               {0, MetaEvent, MetaTempo, 3, static_cast<std::uint8_t>(MicrosPerQuarter >> 16),
                static_cast<std::uint8_t>(MicrosPerQuarter >> 8),
                static_cast<std::uint8_t>(MicrosPerQuarter)});
}

void TrackEncoder::AppendDelta(std::chrono::microseconds time, std::vector<std::uint8_t>& out) {
    // A time earlier than the last event is moved up to that event's tick, so the delta is never
    // negative and the track never runs backwards.
    const std::int64_t tick = std::max(TickAt(time), FLastTick);
    std::int64_t delta = tick - FLastTick;
    // A gap longer than one delta can hold (about 38 hours) is bridged by empty text events.
    while (delta > MaxVarLen) {
        AppendVarLen(out, MaxVarLen);
        out.insert(out.end(), {MetaEvent, MetaText, 0});
        // The filler events keep the sum intact: a gap of MaxVarLen + 5 ticks becomes one filler
        // at MaxVarLen and a final delta of 5.
        delta -= MaxVarLen;
    }
    AppendVarLen(out, static_cast<std::uint32_t>(delta));
    FLastTick = tick;
}

bool TrackEncoder::Append(std::chrono::microseconds time, std::span<const std::uint8_t> message,
                          std::vector<std::uint8_t>& out) {
    // Tested before the delta is written, so a refused message leaves both out and FLastTick as
    // they were.
    if (!IsRecordable(message) || message.size() - 1 > MaxVarLen) {
        return false;
    }
    AppendDelta(time, out);
    if (message[0] == midi::SysExStart) {
        out.push_back(midi::SysExStart);
        // The length counts what follows it, including the closing F7h: F0 01 02 F7 is stored as
        // F0 03 01 02 F7.
        AppendVarLen(out, static_cast<std::uint32_t>(message.size() - 1));
        out.insert(out.end(), message.begin() + 1, message.end());
    } else {
        out.insert(out.end(), message.begin(), message.end());
    }
    return true;
}

void TrackEncoder::AppendEnd(std::chrono::microseconds time, std::vector<std::uint8_t>& out) {
    AppendDelta(time, out);
    out.insert(out.end(), {MetaEvent, MetaEndOfTrack, 0});
}

std::vector<std::uint8_t> BuildFile(std::span<const TimedMessage> messages) {
    std::vector<std::uint8_t> track;
    TrackEncoder encoder;
    encoder.AppendTempo(track);
    for (const TimedMessage& message : messages) {
        // The result is ignored: a message that cannot be recorded is left out, and the next delta
        // spans its time.
        encoder.Append(message.time, message.bytes, track);
    }
    // Time 0 is before every event, so the end lands on the last message's tick.
    encoder.AppendEnd(std::chrono::microseconds{0}, track);
    // The track chunk states its length in 32 bits, so a longer track cannot be described.
    if (track.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("MIDI track longer than 4 GiB");
    }
    std::vector<std::uint8_t> file;
    file.reserve(PreambleSize + track.size());
    const auto preamble = Preamble(static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), preamble.begin(), preamble.end());
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace aerolyre::smf
