// Reads the bytes a MIDI keyboard sends into complete channel messages. The bytes come as a
// stream, whatever events they arrive in: a sender may split a message over two events or put
// several in one, and may send anything. Plain C++: no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace aerolyre {

/// One complete channel message: a status byte 80-EF and its one or two data bytes (00-7F).
struct ChannelMessage {
    std::array<std::uint8_t, 3> bytes{};
    std::uint8_t size = 0; ///< 2 for program change and channel pressure, else 3

    std::span<const std::uint8_t> Bytes() const { return {bytes.data(), size}; }
    bool operator==(const ChannelMessage&) const = default;
};

class MidiInputParser {
public:
    /// Reads bytes as the stream's next part and appends every channel message it completes
    /// to messages (note-off, note-on, poly pressure, control change, program change, channel
    /// pressure, pitch bend), in order. Data bytes may follow without a status (running
    /// status). Dropped: real-time bytes (F8-FF; a message around them goes on), a system-
    /// exclusive message (F0 to F7, or to any other status byte, however long), system common
    /// messages (F1-F6) with their data, data bytes without a status to belong to, and a message
    /// that a status byte cuts short. A system-exclusive or system common message ends running
    /// status. Never fails; how the stream is split into calls does not change what it gives.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<ChannelMessage>& messages);

    /// Forgets the stream so far (a new source): the next bytes start afresh.
    void Reset() { *this = MidiInputParser(); }

private:
    void Status(std::uint8_t byte);
    void Data(std::uint8_t byte, std::vector<ChannelMessage>& messages);

    std::uint8_t FRunning = 0; ///< the channel status that data bytes belong to; 0: none
    std::array<std::uint8_t, 2> FData{};
    std::uint8_t FHave = 0; ///< data bytes of the message being read
};

} // namespace aerolyre
