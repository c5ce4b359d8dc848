/*
 * Follows the messages sent to a device in one bit set, with a bit for each pair of channel and
 * note. Track sets and clears the bits, and the queries read them back. Building the silencing
 * messages changes nothing here, so the notes stay marked until they are tracked as ended or
 * cleared.
 */
#include "midi/SoundingNotes.h"

namespace aerolyre {

namespace {

// Channel 2, note 60 is bit 316. Both values must be in range, or the result is another channel's
// note or lies outside the set.
constexpr std::size_t Bit(int channel, int note) {
    return static_cast<std::size_t>(channel * midi::NoteCount + note);
}

} // namespace

void SoundingNotes::Track(std::span<const std::uint8_t> message) {
    // A shorter message is dropped because its missing velocity would read as 0 and turn a note-on
    // into a note end.
    if (message.size() >= 3) {
        Track(midi::ShortMessageView::FromBytes(message));
    }
}

void SoundingNotes::Track(midi::ShortMessageView message) {
    // Without the data check, note 130 on channel 0 would mark note 2 on channel 1.
    if (!message.IsChannelMessage() || message.data1 > 127 || message.data2 > 127) {
        return;
    }
    const int channel = message.Channel();
    if (message.StartsNote()) {
        FSounding.set(Bit(channel, message.data1));
    } else if (message.EndsNote()) {
        FSounding.reset(Bit(channel, message.data1));
    } else if (message.EndsChannel()) {
        for (int note = 0; note < midi::NoteCount; ++note) {
            FSounding.reset(Bit(channel, note));
        }
    }
}

std::vector<std::array<std::uint8_t, 3>> SoundingNotes::SilencingMessages() const {
    std::vector<std::array<std::uint8_t, 3>> messages;
    for (const Note& sounding : Notes()) {
        messages.push_back({midi::StatusOf(midi::NoteOff, sounding.channel),
                            static_cast<std::uint8_t>(sounding.note), 0});
    }
    // These 32 messages are sent even when no note is marked, which also covers notes that were
    // never tracked.
    for (int channel = 0; channel < midi::ChannelCount; ++channel) {
        const std::uint8_t status = midi::StatusOf(midi::ControlChange, channel);
        messages.push_back({status, midi::CcAllNotesOff, 0});
        messages.push_back({status, midi::CcAllSoundOff, 0});
    }
    return messages;
}

std::vector<SoundingNotes::Note> SoundingNotes::Notes() const {
    std::vector<Note> notes;
    if (FSounding.none()) {
        return notes;
    }
    for (int channel = 0; channel < midi::ChannelCount; ++channel) {
        for (int note = 0; note < midi::NoteCount; ++note) {
            if (FSounding.test(Bit(channel, note))) {
                notes.push_back({channel, note});
            }
        }
    }
    return notes;
}

bool SoundingNotes::IsSounding(int channel, int note) const {
    if (channel < 0 || channel >= midi::ChannelCount || note < 0 || note >= midi::NoteCount) {
        return false;
    }
    return FSounding.test(Bit(channel, note));
}

} // namespace aerolyre
