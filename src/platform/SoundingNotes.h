// The notes that are sounding on a device, as far as the messages sent to it tell, and the
// messages that end them all.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

class SoundingNotes {
public:
    /// Notes a message that reached the device: note-on starts a note, note-off (or note-on
    /// with velocity 0) ends it, all-sound-off and all-notes-off end every note of the channel.
    void Track(std::span<const std::uint8_t> message);

    /// The messages that silence the device: a note-off (velocity 0) for every sounding note,
    /// then all-notes-off and all-sound-off on every channel 0-15, in channel order.
    std::vector<std::array<std::uint8_t, 3>> SilencingMessages() const;

    /// Forgets every note.
    void Clear() { FSounding.reset(); }

    bool IsSounding(int channel, int note) const;

private:
    std::bitset<16 * 128> FSounding;
};
