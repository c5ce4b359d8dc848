/*
 * Keeps refused messages in a fixed table of slots, one for each thing a message can set or end,
 * with two maps that order the occupied slots by sequence number. Keep checks a message, then
 * Place picks its slot and drops the waiting messages it makes pointless. The sender takes Front,
 * then calls PopSent or PopLost before the next Keep, which could bring another message to the
 * front. A slot is occupied exactly while its seq is non-zero and one of the maps holds that seq,
 * so the two must change together.
 */
#include "devices/PendingMessages.h"

#include "midi/MidiVocabulary.h"

#include <algorithm>

namespace aerolyre {

namespace {

using midi::ShortMessageView;

// Slot layout: per channel the ordinary slots (bend, channel pressure, program, controllers,
// key pressures, note-ons), then per channel and note a note-off, then per channel
// all-sound-off, all-notes-off and reset-all-controllers.
constexpr std::size_t Bend = 0;
constexpr std::size_t ChannelPressure = 1;
constexpr std::size_t Program = 2;
constexpr std::size_t ControllerBase = 3;
constexpr std::size_t KeyPressureBase = ControllerBase + 128;
constexpr std::size_t NoteOnBase = KeyPressureBase + 128;
constexpr std::size_t PerChannel = NoteOnBase + 128;
// Ordinary slots take 0 to 6191 (16 times 387), note-offs 6192 to 8239 and the channel-wide offs
// 8240 to 8287, which makes 8288 in all.
constexpr std::size_t NoteOffBase = 16 * PerChannel;
constexpr std::size_t ChannelOffBase = NoteOffBase + 16 * 128;
constexpr std::size_t SlotCount = ChannelOffBase + 16 * 3;
static_assert(SlotCount == PendingMessages::MaxSize);

// The note-on of note 60 on channel 1 has slot 387 + 259 + 60 = 706.
constexpr std::size_t Ordinary(int channel, std::size_t slot) {
    return static_cast<std::size_t>(channel) * PerChannel + slot;
}

constexpr std::size_t NoteOff(int channel, int note) {
    return NoteOffBase + static_cast<std::size_t>(channel * 128 + note);
}

constexpr std::size_t ChannelOff(int channel, std::uint8_t controller) {
    const std::size_t which = controller == midi::CcAllSoundOff   ? 0
                              : controller == midi::CcAllNotesOff ? 1
                                                                  : 2;
    return ChannelOffBase + static_cast<std::size_t>(channel) * 3 + which;
}

// The controllers that reset-all-controllers sets back (MIDI RP-015): modulation, expression,
// the pedals, and the parameter numbers.
bool ResetByResetAllControllers(std::size_t controller) {
    switch (controller) {
    case 1:
    case midi::CcExpression:
    case 64:
    case 65:
    case 66:
    case 67:
    case midi::CcNrpnLsb:
    case midi::CcNrpnMsb:
    case midi::CcRpnLsb:
    case midi::CcRpnMsb:
        return true;
    default:
        return false;
    }
}

// A channel message of its own length with data bytes below 80h.
bool Keepable(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0) {
        return false;
    }
    const std::uint8_t kind = message[0] & 0xF0;
    const std::size_t length = kind == midi::ProgramChange || kind == midi::ChannelPressure ? 2 : 3;
    return message.size() == length &&
           std::all_of(message.begin() + 1, message.end(), [](std::uint8_t b) { return b < 0x80; });
}

} // namespace

// All slots exist from the start, so keeping a message later allocates at most one map node.
PendingMessages::PendingMessages() : FSlots(SlotCount) {}

// An occupied slot keeps its sequence number: bend A, a program, then bend B go out as bend B,
// then the program.
void PendingMessages::Put(std::size_t slot, std::span<const std::uint8_t> message, bool priority) {
    Entry& entry = FSlots[slot];
    if (entry.seq != 0) {
        ++FTally.superseded; // the newer value takes the older one's place
    } else {
        // The number is stored only after emplace: if that throws, the slot still reads as free
        // and neither map refers to it.
        const std::uint64_t seq = FLastSeq + 1;
        (priority ? FPriority : FOrdinary).emplace(seq, slot);
        FLastSeq = seq;
        entry.seq = seq;
        entry.priority = priority;
    }
    entry.message.length = static_cast<std::uint8_t>(message.size());
    std::copy(message.begin(), message.end(), entry.message.bytes.begin());
}

void PendingMessages::Drop(std::size_t slot) {
    Entry& entry = FSlots[slot];
    if (entry.seq == 0) {
        return;
    }
    (entry.priority ? FPriority : FOrdinary).erase(entry.seq);
    entry.seq = 0;
    ++FTally.superseded;
}

// The channel-wide off goes out ahead of ordinary messages, so note-ons left waiting would sound
// after it.
void PendingMessages::DropNoteOns(int channel) {
    for (std::size_t note = 0; note < 128; ++note) {
        Drop(Ordinary(channel, NoteOnBase + note));
    }
}

// Left waiting, these values would go out after the reset, which has priority, and undo it. The
// program and the other controllers stay.
void PendingMessages::DropResetValues(int channel) {
    Drop(Ordinary(channel, Bend));
    Drop(Ordinary(channel, ChannelPressure));
    for (std::size_t i = 0; i < 128; ++i) {
        Drop(Ordinary(channel, KeyPressureBase + i));
        if (ResetByResetAllControllers(i)) {
            Drop(Ordinary(channel, ControllerBase + i));
        }
    }
}

void PendingMessages::Keep(std::span<const std::uint8_t> message, const SoundingNotes& sounding) {
    if (!Keepable(message)) {
        CountLost();
        return;
    }
    Place(message, sounding);
    ++FTally.refused; // counted once kept: a bad_alloc in Place leaves the tally as it was
}

void PendingMessages::Place(std::span<const std::uint8_t> message, const SoundingNotes& sounding) {
    // Each branch puts before it drops: only a new slot's place in its order allocates.
    const ShortMessageView view = ShortMessageView::FromBytes(message);
    const int channel = view.Channel();
    if (view.EndsNote()) {
        const std::size_t noteOn = Ordinary(channel, NoteOnBase + view.data1);
        // Traced through the tally: a waiting note-on (refused 1) meets its note-off while the
        // note is silent. Drop and the increment after it bring superseded to 2, and Keep then
        // brings refused to 2, so the sum holds again.
        if (FSlots[noteOn].seq != 0 && !sounding.IsSounding(channel, view.data1)) {
            Drop(noteOn);
            ++FTally.superseded; // the note never sounded: neither end goes
            return;
        }
        // Also reached when no note-on waits: the note-off is then kept whatever sounding says.
        Put(NoteOff(channel, view.data1), message, true);
        Drop(noteOn);
        return;
    }
    switch (view.MessageKind()) {
    case midi::NoteOn:
        Put(Ordinary(channel, NoteOnBase + view.data1), message, false);
        break;
    case midi::ControlChange:
        if (view.EndsChannel()) {
            Put(ChannelOff(channel, view.data1), message, true);
            DropNoteOns(channel);
        } else if (view.data1 == midi::CcResetAllControllers) {
            Put(ChannelOff(channel, view.data1), message, true);
            DropResetValues(channel);
        } else {
            Put(Ordinary(channel, ControllerBase + view.data1), message, false);
        }
        break;
    case midi::PolyPressure:
        Put(Ordinary(channel, KeyPressureBase + view.data1), message, false);
        break;
    case midi::ProgramChange:
        Put(Ordinary(channel, Program), message, false);
        break;
    case midi::ChannelPressure:
        Put(Ordinary(channel, ChannelPressure), message, false);
        break;
    default: // pitch bend
        Put(Ordinary(channel, Bend), message, false);
        break;
    }
}

void PendingMessages::CountLost(std::uint64_t count) {
    FTally.refused += count;
    FTally.lost += count;
}

// Sequence numbers only grow, so the first key of a map belongs to its oldest message.
std::optional<std::size_t> PendingMessages::FrontSlot() const {
    if (!FPriority.empty()) {
        return FPriority.begin()->second;
    }
    if (!FOrdinary.empty()) {
        return FOrdinary.begin()->second;
    }
    return std::nullopt;
}

std::optional<PendingMessages::Message> PendingMessages::Front() const {
    if (const std::optional<std::size_t> slot = FrontSlot()) {
        return FSlots[*slot].message;
    }
    return std::nullopt;
}

void PendingMessages::PopFront() {
    if (const std::optional<std::size_t> slot = FrontSlot()) {
        Entry& entry = FSlots[*slot];
        (entry.priority ? FPriority : FOrdinary).erase(entry.seq);
        entry.seq = 0;
    }
}

void PendingMessages::PopSent() {
    if (!Empty()) {
        PopFront();
        ++FTally.sentLate;
    }
}

void PendingMessages::PopLost() {
    if (!Empty()) {
        PopFront();
        ++FTally.lost;
    }
}

void PendingMessages::DropAll() {
    // Size must be read before the maps are cleared. The loop then frees just the occupied slots
    // instead of walking the whole table.
    FTally.lost += Size();
    for (const auto* waiting : {&FPriority, &FOrdinary}) {
        for (const auto& [seq, slot] : *waiting) {
            FSlots[slot].seq = 0;
        }
    }
    FPriority.clear();
    FOrdinary.clear();
}

void PendingMessages::RestartTally() {
    FTally = Tally{};
    // With 3 messages still waiting, refused starts at 3 and the other counts at 0, so the sum
    // holds from the start.
    FTally.refused = Size();
}

} // namespace aerolyre
