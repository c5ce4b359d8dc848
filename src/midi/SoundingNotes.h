// The notes that are sounding on a device, as far as the messages sent to it tell, and the
// messages that end them all. The system service keeps one per open device; tests use it to
// check that nothing is left sounding.
#pragma once

#include "midi/MidiVocabulary.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace aerolyre {

class SoundingNotes {
public:
    struct Note {
        int channel; ///< 0-15
        int note;    ///< 0-127
    };

    /// Notes a message that reached the device: note-on starts a note, note-off (or note-on
    /// with velocity 0) ends it, all-sound-off and all-notes-off end every note of the channel.
    /// Anything else, and a message with a data byte above 7Fh, changes nothing.
    void Track(midi::ShortMessageView message);
    void Track(std::span<const std::uint8_t> message);

    /// The messages that silence the device: a note-off (velocity 0) for every sounding note,
    /// then all-notes-off and all-sound-off on every channel 0-15, in channel order.
    std::vector<std::array<std::uint8_t, 3>> SilencingMessages() const;

    /// Every sounding note, by channel, then note.
    std::vector<Note> Notes() const;

    /// Forgets every note.
    void Clear() { FSounding.reset(); }

    bool IsSounding(int channel, int note) const;
    bool Empty() const { return FSounding.none(); }

private:
    std::bitset<midi::ChannelCount * midi::NoteCount> FSounding;
};

} // namespace aerolyre
