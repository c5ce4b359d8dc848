/*
 * Queues MIDI messages in order while folding repeated ones into those that still wait. Each
 * mergeable kind of message has a slot in FSlots that names the waiting event holding it, by
 * sequence number. Push looks the slot up to merge or append, and Pop releases it as the event
 * leaves. Messages that must not be overtaken clear slots, which ends merging into earlier events
 * without touching the events themselves.
 */
#include "devices/synth/SynthEventQueue.h"

#include "midi/MidiVocabulary.h"

#include <algorithm>

namespace aerolyre {

namespace {

// Slot layout: per channel, pitch bend, channel pressure, 128 controllers and 128 key
// pressures; then per channel and note a note-off; then per channel all-sound-off and
// all-notes-off.
constexpr std::size_t PerChannel = 2 + 128 + 128;
// With 258 slots per channel this is 4128; note-offs follow up to 6176, and the channel-wide offs
// end the table at 6208.
constexpr std::size_t ContinuousSlots = 16 * PerChannel;
constexpr std::size_t NoteOffBase = ContinuousSlots;
constexpr std::size_t ChannelOffBase = NoteOffBase + 16 * 128;
constexpr std::size_t SlotCount = ChannelOffBase + 16 * 2;

// Controllers whose latest value is all that matters. Bank select, data entry, parameter
// numbers, switches and channel mode messages depend on their order and never merge.
bool IsContinuousController(std::uint8_t controller) {
    switch (controller) {
    case 1:  // modulation
    case 2:  // breath
    case 4:  // foot
    case 5:  // portamento time
    case 7:  // volume
    case 8:  // balance
    case 10: // pan
    case 11: // expression
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19:
        return true;
    default:
        return (controller >= 71 && controller <= 79) || (controller >= 91 && controller <= 95);
    }
}

bool IsNoteOff(std::span<const std::uint8_t> message) {
    if (message.size() != 3) {
        return false;
    }
    return midi::ShortMessageView::FromBytes(message).EndsNote();
}

} // namespace

SynthEventQueue::SynthEventQueue(std::size_t capacity)
    : FCapacity(capacity), FSlots(SlotCount, 0) {}

// Example: controller 7 on channel index 1 gives 1 * 258 + 2 + 7 = 267. Data bytes above 127 get
// no slot, as they would land in a neighbour's range.
std::size_t SynthEventQueue::ContinuousSlot(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0) {
        return NoSlot;
    }
    const std::size_t base = static_cast<std::size_t>(message[0] & 0x0F) * PerChannel;
    switch (message[0] & 0xF0) {
    case midi::PitchBend:
        return message.size() == 3 ? base : NoSlot;
    case midi::ChannelPressure:
        return message.size() == 2 ? base + 1 : NoSlot;
    case midi::ControlChange:
        if (message.size() == 3 && message[1] < 128 && IsContinuousController(message[1])) {
            return base + 2 + message[1];
        }
        return NoSlot;
    case midi::PolyPressure:
        return message.size() == 3 && message[1] < 128 ? base + 2 + 128 + message[1] : NoSlot;
    default:
        return NoSlot;
    }
}

// Example: a note-off for key 60 on channel index 3 gives 4128 + 3 * 128 + 60 = 4572.
std::size_t SynthEventQueue::SilencerSlot(std::span<const std::uint8_t> message) {
    if (message.size() != 3 || message[1] > 127) {
        return NoSlot;
    }
    const std::size_t channel = message[0] & 0x0F;
    if (IsNoteOff(message)) {
        return NoteOffBase + channel * 128 + message[1];
    }
    if ((message[0] & 0xF0) == midi::ControlChange) {
        if (message[1] == midi::CcAllSoundOff) {
            return ChannelOffBase + channel * 2;
        }
        if (message[1] == midi::CcAllNotesOff) {
            return ChannelOffBase + channel * 2 + 1;
        }
    }
    return NoSlot;
}

// Reads the first byte unchecked, so the message must not be empty; Push has returned by then if
// it is.
bool SynthEventQueue::IsBarrier(std::span<const std::uint8_t> message) {
    // Anything that may reset controller values: a later value must not move before it.
    if (message[0] == midi::SysExStart || message[0] == midi::SystemReset) {
        return true;
    }
    return message.size() == 3 && (message[0] & 0xF0) == midi::ControlChange &&
           message[1] == midi::CcResetAllControllers;
}

// Marks are sequence number plus one, so that 0 can mean none. Mark 6 stands for event 5, which
// waits as long as FHeadSeq is 5 or less.
bool SynthEventQueue::IsWaiting(std::size_t slot) const {
    const std::uint64_t mark = FSlots[slot];
    return mark != 0 && mark - 1 >= FHeadSeq;
}

// Clears only the front part of the table: the note-off and channel-off marks behind it stay valid
// across a reset.
void SynthEventQueue::ForgetContinuousSlots() {
    std::fill(FSlots.begin(), FSlots.begin() + static_cast<std::ptrdiff_t>(ContinuousSlots), 0);
}

void SynthEventQueue::ForgetSilencersOfNoteOn(std::span<const std::uint8_t> message) {
    // A new note must be ended by the next note-off or channel-wide off, so those may no
    // longer merge into ones that wait before it.
    const std::size_t channel = message[0] & 0x0F;
    FSlots[NoteOffBase + channel * 128 + message[1]] = 0;
    FSlots[ChannelOffBase + channel * 2] = 0;
    FSlots[ChannelOffBase + channel * 2 + 1] = 0;
}

void SynthEventQueue::SetMergeWindow(std::int64_t windowNs, std::int64_t stallNs) {
    FMergeWindowNs = windowNs;
    FStallNs = stallNs;
}

// Called only when an event waits, so front() exists. Example: with a window of 1000 ns, a value
// stamped 5999 merges into one stamped 5000, and one stamped 6000 does not, unless the oldest
// event has reached the stall limit.
bool SynthEventQueue::MayMerge(const Event& waiting, std::int64_t timeNs) const {
    if (FMergeWindowNs == NoLimit || timeNs - waiting.timeNs < FMergeWindowNs) {
        return true;
    }
    return FStallNs != NoLimit && timeNs - FEvents.front().timeNs >= FStallNs;
}

// Takes a non-empty message, of at most 3 bytes unless it is system-exclusive. A system-exclusive
// event keeps length 0, by which Pop tells the two forms apart.
void SynthEventQueue::Append(std::span<const std::uint8_t> message, std::size_t slot,
                             std::int64_t timeNs) {
    Event event;
    event.timeNs = timeNs;
    if (message[0] == midi::SysExStart) {
        event.sysex.assign(message.begin(), message.end());
    } else {
        event.length = static_cast<std::uint8_t>(message.size());
        std::copy(message.begin(), message.end(), event.bytes);
    }
    // Taken before push_back, while the size still equals the new event's index.
    const std::uint64_t seq = FHeadSeq + FEvents.size();
    FEvents.push_back(std::move(event));
    if (slot != NoSlot) {
        FSlots[slot] = seq + 1;
    }
}

SynthEventQueue::PushResult SynthEventQueue::Push(std::span<const std::uint8_t> message,
                                                  std::int64_t timeNs) {
    if (message.empty()) {
        return PushResult::Merged;
    }
    // Event::bytes holds three bytes, and both the merge and Append copy the whole message into
    // it.
    if (message[0] != midi::SysExStart && message.size() > 3) {
        message = message.first(3);
    }

    const std::size_t continuous = ContinuousSlot(message);
    if (continuous != NoSlot) {
        if (IsWaiting(continuous)) {
            // Undoes the mark's plus one, then turns the sequence number into an index from the
            // front.
            Event& waiting = FEvents[FSlots[continuous] - 1 - FHeadSeq];
            if (MayMerge(waiting, timeNs)) {
                std::copy(message.begin(), message.end(), waiting.bytes);
                return PushResult::Merged;
            }
        }
        if (FEvents.size() >= FCapacity) {
            return PushResult::Full;
        }
        // The new event takes over the slot, so later values merge into it and not into the older
        // one still waiting.
        Append(message, continuous, timeNs);
        return PushResult::Queued;
    }

    const std::size_t silencer = SilencerSlot(message);
    if (silencer != NoSlot) {
        if (IsWaiting(silencer)) {
            return PushResult::Merged; // the same off already waits with no note-on after it
        }
        // There is no capacity check, since a lost off would leave a note sounding. The excess
        // stays bounded: a full queue admits no note-on to clear the marks, so between two pops at
        // most 16 * 128 + 32 = 2080 offs go over.
        Append(message, silencer, timeNs);
        return PushResult::Queued;
    }

    // Refusal comes before any slot is cleared, so a message that never enters the queue does not
    // stop others from merging.
    if (FEvents.size() >= FCapacity) {
        return PushResult::Full;
    }
    if (IsBarrier(message)) {
        ForgetContinuousSlots();
    } else if (message.size() == 3 && (message[0] & 0xF0) == midi::NoteOn && message[1] < 128) {
        ForgetSilencersOfNoteOn(message);
    }
    Append(message, NoSlot, timeNs);
    return PushResult::Queued;
}

// Only the front's time is tested: an event stamped earlier but queued behind a later one waits
// with it.
std::size_t SynthEventQueue::Pop(std::vector<Event>& out, std::size_t max, std::int64_t beforeNs) {
    std::size_t taken = 0;
    while (taken < max && !FEvents.empty() && FEvents.front().timeNs < beforeNs) {
        Event& front = FEvents.front();
        const std::span<const std::uint8_t> message =
            front.length != 0 ? std::span<const std::uint8_t>(front.bytes, front.length)
                              : std::span<const std::uint8_t>(front.sysex);
        for (const std::size_t slot : {ContinuousSlot(message), SilencerSlot(message)}) {
            // The slot is released only if this very event holds it; a newer event of the same
            // kind may have taken it over.
            if (slot != NoSlot && FSlots[slot] == FHeadSeq + 1) {
                FSlots[slot] = 0;
            }
        }
        // The move comes last because message views the front event's own bytes.
        out.push_back(std::move(front));
        FEvents.pop_front();
        ++FHeadSeq;
        ++taken;
    }
    return taken;
}

} // namespace aerolyre
