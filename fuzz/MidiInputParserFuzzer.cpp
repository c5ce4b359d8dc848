// Fuzzes the parser of a MIDI keyboard's bytes: the input is the byte stream a sender gives.
// Every message out must be a complete, valid channel message, and the stream fed in other
// splits (one byte at a time, and in pieces whose sizes come from the input itself) must give
// the same messages as fed whole.
#include "midi/MidiInputParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

using namespace aerolyre;

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "MidiInputParserFuzzer: %s\n", what);
        std::abort();
    }
}

void CheckMessage(const ChannelMessage& message) {
    const std::uint8_t status = message.bytes[0];
    Require(status >= 0x80 && status < 0xF0, "a message without a channel status");
    const std::uint8_t kind = status & 0xF0;
    const std::size_t size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    Require(message.size == size, "a message of the wrong length for its status");
    for (std::size_t i = 1; i < size; ++i) {
        Require(message.bytes[i] < 0x80, "a data byte above 7F");
    }
    Require(message.Bytes().size() == size, "the message's bytes are not its length");
}

// The stream fed in pieces: piece i is (sizes[i % count] + 1) bytes long.
std::vector<ChannelMessage> FedInPieces(std::span<const std::uint8_t> bytes,
                                        std::span<const std::uint8_t> sizes) {
    MidiInputParser parser;
    std::vector<ChannelMessage> messages;
    std::size_t piece = 0;
    for (std::size_t at = 0; at < bytes.size(); ++piece) {
        const std::size_t size =
            sizes.empty() ? 1 : std::size_t{sizes[piece % sizes.size()]} % 16 + 1;
        const std::size_t end = std::min(bytes.size(), at + size);
        parser.Feed(bytes.subspan(at, end - at), messages);
        at = end;
    }
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    MidiInputParser whole;
    std::vector<ChannelMessage> messages;
    whole.Feed(bytes, messages);
    // Each data byte in the stream goes into one message at most.
    std::size_t dataBytes = 0;
    for (const ChannelMessage& message : messages) {
        CheckMessage(message);
        dataBytes += message.size - 1u;
    }
    Require(dataBytes <= static_cast<std::size_t>(std::count_if(
                             bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })),
            "more data bytes in the messages than in the stream");
    Require(FedInPieces(bytes, {}) == messages, "fed one byte at a time, other messages");
    // The last bytes choose the pieces' sizes, so that the fuzzer explores splits too.
    const std::size_t sizeBytes = std::min<std::size_t>(size, 8);
    Require(FedInPieces(bytes, bytes.last(sizeBytes)) == messages, "fed in pieces, other messages");
    // Whatever came before, the parser reads a message that follows a status afresh.
    const std::uint8_t note[] = {0x90, 0x3C, 0x64};
    std::vector<ChannelMessage> after;
    whole.Feed(note, after);
    Require(after.size() == 1 && after[0].Bytes()[0] == 0x90 && after[0].Bytes()[2] == 0x64,
            "a note-on after the stream was not read");
    return 0;
}
