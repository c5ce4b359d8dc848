/*
 * Keeps one bit per channel and note, changed by each tracked message, and turns the set bits into
 * note-offs on request. Building the silencing messages changes no bit: after sending them, the
 * caller has to track them or call Clear, or the notes still count as sounding.
 */
#include "platform/SoundingNotes.h"

namespace {
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;
} // namespace

void SoundingNotes::Track(std::span<const std::uint8_t> message) {
    // The limit on the second byte keeps the index inside the bitset: channel 15, note 127 gives
    // 15 * 128 + 127 = 2047, the last bit.
    if (message.size() < 3 || message[1] > 127) {
        return;
    }
    const int kind = message[0] & 0xF0;
    const int channel = message[0] & 0x0F;
    const std::size_t index = static_cast<std::size_t>(channel * 128 + message[1]);
    if (kind == 0x90 && message[2] != 0) {
        // Striking a sounding note again leaves its bit set, so one note-off is listed however
        // often it was struck.
        FSounding.set(index);
    } else if (kind == 0x80 || kind == 0x90) {
        FSounding.reset(index);
    } else if (kind == 0xB0 && (message[1] == kAllSoundOff || message[1] == kAllNotesOff)) {
        for (std::size_t note = 0; note < 128; ++note) {
            FSounding.reset(static_cast<std::size_t>(channel * 128) + note);
        }
    }
}

std::vector<std::array<std::uint8_t, 3>> SoundingNotes::SilencingMessages() const {
    std::vector<std::array<std::uint8_t, 3>> messages;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            if (IsSounding(channel, note)) {
                messages.push_back({static_cast<std::uint8_t>(0x80 + channel),
                                    static_cast<std::uint8_t>(note), 0});
            }
        }
    }
    // These go out on channels without a set bit too, for notes that never passed through Track.
    for (int channel = 0; channel < 16; ++channel) {
        const auto status = static_cast<std::uint8_t>(0xB0 + channel);
        messages.push_back({status, kAllNotesOff, 0});
        messages.push_back({status, kAllSoundOff, 0});
    }
    return messages;
}

bool SoundingNotes::IsSounding(int channel, int note) const {
    if (channel < 0 || channel > 15 || note < 0 || note > 127) {
        return false;
    }
    return FSounding.test(static_cast<std::size_t>(channel * 128 + note));
}
