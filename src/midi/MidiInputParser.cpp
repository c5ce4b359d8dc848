#include "midi/MidiInputParser.h"

#include "midi/MidiVocabulary.h"

namespace aerolyre {

namespace {

constexpr std::uint8_t FirstRealTime = 0xF8;
constexpr std::uint8_t FirstSystem = 0xF0;

// Data bytes of a channel message with this status.
std::uint8_t DataBytes(std::uint8_t status) {
    const auto kind = static_cast<std::uint8_t>(status & 0xF0);
    return kind == midi::ProgramChange || kind == midi::ChannelPressure ? 1 : 2;
}

} // namespace

void MidiInputParser::Feed(std::span<const std::uint8_t> bytes,
                           std::vector<ChannelMessage>& messages) {
    for (const std::uint8_t byte : bytes) {
        if (byte >= FirstRealTime) {
            continue; // a clock or active sensing: it may stand inside any message
        }
        if (byte >= 0x80) {
            Status(byte);
        } else {
            Data(byte, messages);
        }
    }
}

void MidiInputParser::Status(std::uint8_t byte) {
    // Whatever was being read is cut short and dropped.
    FHave = 0;
    // A system-exclusive or system common message ends running status: its data bytes, however
    // many, then belong to nothing and are dropped until the next channel status.
    FRunning = byte < FirstSystem ? byte : 0;
}

void MidiInputParser::Data(std::uint8_t byte, std::vector<ChannelMessage>& messages) {
    if (FRunning == 0) {
        return;
    }
    FData[FHave++] = byte;
    const std::uint8_t wanted = DataBytes(FRunning);
    if (FHave < wanted) {
        return;
    }
    ChannelMessage message;
    message.bytes = {FRunning, FData[0], wanted == 2 ? FData[1] : std::uint8_t{0}};
    message.size = static_cast<std::uint8_t>(wanted + 1);
    messages.push_back(message);
    FHave = 0; // the next data bytes start a message of the same status
}

} // namespace aerolyre
