// The messages an open device refused while it was busy (a full JACK ring, the built-in
// synth's full queue), kept to be sent once it takes messages again, and their tally.
// What ends notes goes first: note-offs (and note-ons of velocity 0), all-notes-off,
// all-sound-off and reset-all-controllers, so that a device that stalled ends with no note
// sounding. The rest keeps its order, thinned: one message per channel and kind (the bend,
// the channel pressure, the program, each controller, each key's pressure, each key's
// note-on), the newest value in the place of the first. A note-on whose note ends while it
// waits is not sent, nor is that note-off unless the device sounds the note from before;
// all-notes-off and all-sound-off drop the waiting note-ons of their channel, and
// reset-all-controllers the waiting values it resets. System messages and system-exclusive
// ones are not kept. So at most one message waits per slot (MaxSize in all) however long the
// device refuses. Plain C++; not thread-safe.
#pragma once

#include "midi/SoundingNotes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace aerolyre {

class PendingMessages {
public:
    /// One kept message: a channel message of 2 or 3 bytes.
    struct Message {
        std::array<std::uint8_t, 3> bytes{};
        std::uint8_t length = 0;

        std::span<const std::uint8_t> Bytes() const { return {bytes.data(), length}; }
    };

    /// What became of the refused messages since the tally started. Always
    /// refused == sentLate + superseded + lost + Size().
    struct Tally {
        std::uint64_t refused = 0;    ///< given to Keep or counted by CountLost
        std::uint64_t sentLate = 0;   ///< kept, and taken by the device later (PopSent)
        std::uint64_t superseded = 0; ///< kept, then dropped: a later message made them moot
        std::uint64_t lost = 0;       ///< not kept, or dropped because they could not go
    };

    /// Per channel: the bend, the channel pressure, the program, 128 controllers, 128 key
    /// pressures and 128 note-ons; 128 note-offs; all-sound-off, all-notes-off and
    /// reset-all-controllers.
    static constexpr std::size_t MaxSize = 16 * (3 + 128 + 128 + 128) + 16 * (128 + 3);

    PendingMessages();

    /// Keeps one message the device refused (or that waits behind refused ones), as the
    /// header says. sounding: the notes the device sounds, as the messages it took tell.
    /// A message of another kind, or of the wrong length, or with a data byte above 7Fh, is
    /// counted lost. Throws std::bad_alloc when memory runs out (nothing kept, nothing
    /// counted).
    void Keep(std::span<const std::uint8_t> message, const SoundingNotes& sounding);

    /// Counts count refused messages that are not kept (their sender heard of the refusal).
    void CountLost(std::uint64_t count = 1);

    /// The message to send next: the oldest of those that end notes, else the oldest of the
    /// rest; empty when nothing waits.
    std::optional<Message> Front() const;
    /// The front message went out: it is dropped and counted sent late. Nothing when empty.
    void PopSent();
    /// The front message can never go: it is dropped and counted lost. Nothing when empty.
    void PopLost();
    /// Drops every waiting message as lost (the device closes, or has gone).
    void DropAll();

    std::size_t Size() const { return FPriority.size() + FOrdinary.size(); }
    bool Empty() const { return Size() == 0; }

    const Tally& Counts() const { return FTally; }
    /// Starts the tally afresh with what still waits as refused.
    void RestartTally();

private:
    struct Entry {
        Message message;
        std::uint64_t seq = 0; ///< 0: the slot is free
        bool priority = false;
    };

    void Place(std::span<const std::uint8_t> message, const SoundingNotes& sounding);
    void Put(std::size_t slot, std::span<const std::uint8_t> message, bool priority);
    void Drop(std::size_t slot);
    void DropNoteOns(int channel);
    void DropResetValues(int channel);
    std::optional<std::size_t> FrontSlot() const;
    void PopFront();

    std::vector<Entry> FSlots;
    /// Waiting slots by sequence number, oldest first.
    std::map<std::uint64_t, std::size_t> FPriority;
    std::map<std::uint64_t, std::size_t> FOrdinary;
    std::uint64_t FLastSeq = 0;
    Tally FTally;
};

} // namespace aerolyre
