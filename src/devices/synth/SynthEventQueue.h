// The built-in synth's input queue: messages wait here until the audio thread takes them in
// small batches, so the synth's own event queue never overflows. Continuous values (pitch
// bend, pressure, expression and the like) that arrive while an earlier value of the same
// kind still waits replace it in place, so a flood of them takes bounded room while note-ons,
// note-offs and every other message keep their order. With a merge window, a value replaces
// a waiting one only when both were sent within the window (so values sent further apart
// each keep their own time), or when the oldest waiting message has waited longer than the
// stall limit (rendering has fallen behind; room stays bounded). Not thread-safe: the owner
// locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

namespace aerolyre {

class SynthEventQueue {
public:
    /// One message: a short message of 1-3 bytes, or a whole system-exclusive message.
    struct Event {
        std::uint8_t bytes[3] = {0, 0, 0};
        std::uint8_t length = 0;         ///< 1-3 for a short message, 0 for system-exclusive
        std::vector<std::uint8_t> sysex; ///< F0 ... F7 when length is 0
        std::int64_t timeNs = 0;         ///< when it was sent; a merged value keeps the first
    };

    enum class PushResult {
        Queued, ///< added at the end
        Merged, ///< folded into a waiting message of the same kind (its effect is kept)
        Full,   ///< refused: the queue holds Capacity messages and this one would add more
    };

    static constexpr std::size_t DefaultCapacity = 65536;

    /// capacity: most messages waiting before new ones are refused. Messages that end notes
    /// (note-off, all-sound-off, all-notes-off) are taken even then, one per note or channel.
    explicit SynthEventQueue(std::size_t capacity = DefaultCapacity);

    /// Adds one complete message (see Event) sent at timeNs (nanoseconds of a monotonic
    /// clock). An empty message is ignored (reported Merged).
    PushResult Push(std::span<const std::uint8_t> message, std::int64_t timeNs = 0);

    /// Continuous values merge only when sent less than windowNs apart, or when the oldest
    /// waiting message was sent at least stallNs before the new one. Both default to
    /// NoLimit: every value merges into a waiting one of its kind.
    void SetMergeWindow(std::int64_t windowNs, std::int64_t stallNs);
    static constexpr std::int64_t NoLimit = std::numeric_limits<std::int64_t>::max();

    /// Moves up to max messages, oldest first, to the end of out, stopping at the first one
    /// sent at or after beforeNs (it and those after it stay); returns how many.
    std::size_t Pop(std::vector<Event>& out, std::size_t max, std::int64_t beforeNs = NoLimit);

    std::size_t Size() const { return FEvents.size(); }
    std::size_t Capacity() const { return FCapacity; }

private:
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

    /// Slot of a continuous value that may merge, or NoSlot.
    static std::size_t ContinuousSlot(std::span<const std::uint8_t> message);
    /// Slot of a message that ends notes (duplicates of a waiting one merge), or NoSlot.
    static std::size_t SilencerSlot(std::span<const std::uint8_t> message);
    static bool IsBarrier(std::span<const std::uint8_t> message);
    void ForgetContinuousSlots();
    void ForgetSilencersOfNoteOn(std::span<const std::uint8_t> message);
    void Append(std::span<const std::uint8_t> message, std::size_t slot, std::int64_t timeNs);
    bool IsWaiting(std::size_t slot) const;

    bool MayMerge(const Event& waiting, std::int64_t timeNs) const;

    std::size_t FCapacity;
    std::int64_t FMergeWindowNs = NoLimit;
    std::int64_t FStallNs = NoLimit;
    std::deque<Event> FEvents;
    std::uint64_t FHeadSeq = 0; ///< sequence number of FEvents.front()
    /// Per slot: 1 + sequence number of the waiting message that holds it, 0 for none.
    std::vector<std::uint64_t> FSlots;
};

} // namespace aerolyre
