// The instrument's keys: a key of the computer's keyboard or of a MIDI keyboard chooses a note
// (the pitch the tuning gives it), the pointer over the board shapes the newest one, the
// sustain pedals hold released keys, and with one channel the newest note takes the channel.
#include "play/Instrument.h"

#include "midi/MidiVocabulary.h"
#include "play/LoudnessPath.h"

#include <algorithm>

namespace aerolyre {

namespace {

// Controllers that a MIDI keyboard may not pass on: they would change the bend range the
// instrument set, or end or reset what it plays.
bool PassesOn(std::uint8_t controller) {
    switch (controller) {
    case midi::CcDataEntryMsb:
    case midi::CcDataEntryLsb:
    case 96: // data increment
    case 97: // data decrement
    case midi::CcNrpnLsb:
    case midi::CcNrpnMsb:
    case midi::CcRpnLsb:
    case midi::CcRpnMsb:
        return false;
    default:
        return controller < midi::CcAllSoundOff; // 120-127: the channel mode messages
    }
}

constexpr std::uint8_t CcSustain = 64;
// Pedal values from 64 up count as down, 0-63 as up.
constexpr int PedalDownFrom = 64;

} // namespace

void Instrument::PointerOver(std::optional<BoardPoint> point, BoardSize board) {
    FBoard = board;
    FPointer = point;
    // Held beyond the board by a button, the pointer shapes as from the board's edge.
    if (FPointer) {
        // std::clamp needs an upper bound no lower than its lower one, so a negative board size
        // counts as 0 here.
        FPointer->x = std::clamp(FPointer->x, 0, std::max(board.width, 0));
        FPointer->y = std::clamp(FPointer->y, 0, std::max(board.height, 0));
    }
}

int Instrument::LoudnessAt(const BoardPoint& point) const {
    return point.pressure && FOptions.penPressure ? PressureLoudness(*point.pressure)
                                                  : PositionLoudness(point.y, FBoard.height);
}

// Adds up the wanted pitch in semitones: the tuning's pitch, the shaping by pointer or glide and,
// for a MIDI key, the bend of its keyboard's channel. The id divided by 128 is that channel: ids
// 256-383 belong to channel 2. A wheel fully down is stored as -BendCentre and so lowers the pitch
// by exactly MidiBendSemitones.
double Instrument::KeyPosition(NoteRecord& note) const {
    double pitch = note.keyPitch + note.shaping;
    if (note.source.kind == NoteSource::Kind::MidiKey) {
        pitch += FMidiBend[static_cast<std::size_t>(note.source.id / 128)] /
                 static_cast<double>(midi::BendCentre) * MidiBendSemitones;
    }
    return pitch;
}

// Starts the note or, if it already sounds, changes it. The work is done on a copy of the last
// state, so without a loudness the note keeps its last one, and without a pointer its last
// position.
Played Instrument::PlayKeyNote(NoteRecord& note, std::optional<int> loudness) {
    Played played = note.last;
    if (FPointer) {
        played.x = std::clamp(FPointer->x, 0, FBoard.width);
        played.y = std::clamp(FPointer->y, 0, FBoard.height);
    }
    const double pitch = Tuned(note, KeyPosition(note));
    if (loudness) {
        played.loudness = *loudness;
    }
    const int next = PlacePitch(note, pitch, played);
    note.last = played;
    if (note.sounding) {
        SendPlaced(note, next, played, loudness.has_value());
        return played;
    }
    note.key = next;
    // Bend and loudness go out before the note-on; otherwise the note would begin with what the
    // channel was left at.
    SendBend(note.channel, played.bend);
    SendLoudness(note.channel, played.loudness);
    FMidi.OutNoteOn(note.channel, next, Velocity());
    note.sounding = true;
    return played;
}

std::optional<Played> Instrument::KeyDown(NoteSource source, int key, int velocity) {
    // A released key's note may still be here, sustained by a pedal. Ending it first keeps one
    // record per source, which Find and Remove rely on.
    if (FNotes.Find(source) != nullptr) {
        EndKeyNote(source); // struck again
    }
    // Looked up before a channel is taken or silenced, so a key without a pitch leaves the other
    // notes alone.
    const std::optional<double> pitch = FKeyPitches.Pitch(key);
    if (!pitch) {
        return std::nullopt;
    }
    NoteRecord note;
    note.source = source;
    note.keyPitch = *pitch;
    note.rounding = NewRounding();
    // The pointer's present x becomes the zero point, so the note starts at its own pitch wherever
    // the pointer is.
    if (FPointer) {
        note.shapeFrom = FPointer->x;
    }
    if (FPolicy->OneChannel()) {
        SilenceChannel();
        note.channel = FSettings.channel;
    } else {
        const ChannelPolicy::Taken taken = FPolicy->Take();
        if (taken.stolen) {
            if (const NoteRecord* oldest = FNotes.OnChannel(taken.channel)) {
                // Copied because the channel and key are still needed after Remove. The channel is
                // not given back with Free: Take has already assigned it to the new note.
                const NoteRecord ended = *oldest;
                FNotes.Remove(ended.source);
                FMidi.OutNoteOff(ended.channel, ended.key, 0);
            }
        }
        note.channel = taken.channel;
    }
    NoteRecord& added = FNotes.Add(std::move(note));
    // A pointer over the board decides the loudness and the struck velocity is ignored. Without
    // one the velocity serves as the loudness, while the note-on itself carries what Velocity()
    // returns.
    return PlayKeyNote(added, FPointer ? LoudnessAt(*FPointer) : std::clamp(velocity, 0, 127));
}

void Instrument::KeyUp(NoteSource source) {
    NoteRecord* note = FNotes.Find(source);
    if (note == nullptr) {
        return;
    }
    // The note keeps its record and its channel until SetPedal finds the pedals up. With one
    // channel, a sustained note can also get the channel back.
    if (PedalDown()) {
        note->held = false;
        note->sustained = true;
        return;
    }
    EndKeyNote(source);
}

// Removes the record first, so that TakeChannelBack cannot choose the note that is ending. With
// one channel a silent note just disappears, because the channel is another note's; for a sounding
// one TakeChannelBack decides between a note-off and a glide.
void Instrument::EndKeyNote(NoteSource source) {
    const NoteRecord* found = FNotes.Find(source);
    if (found == nullptr) {
        return;
    }
    const NoteRecord ended = *found;
    FNotes.Remove(source);
    if (!FPolicy->OneChannel()) {
        FPolicy->Free(ended.channel);
        if (ended.sounding) {
            FMidi.OutNoteOff(ended.channel, ended.key, 0);
        }
        return;
    }
    if (ended.sounding) {
        TakeChannelBack(ended.key);
    }
}

void Instrument::SilenceChannel() {
    NoteRecord* sounding = FNotes.Sounding();
    if (sounding == nullptr) {
        return;
    }
    // The board's note sounds on FBoardKey, not on its record's key. The flag stays set until
    // TakeChannelBack sounds that note again.
    if (!sounding->source.IsKey()) {
        FMidi.OutNoteOff(sounding->channel, FBoardKey, 0);
        FBoardDisplaced = true;
    } else {
        FMidi.OutNoteOff(sounding->channel, sounding->key, 0);
    }
    // The record stays in FNotes, silent, so that the note can return when the newer one ends.
    sounding->sounding = false;
}

// Hands the single channel to the newest note still held or sustained. The argument is the MIDI
// key still sounding there, which must either be taken over or get its note-off; empty means that
// nothing needs ending.
void Instrument::TakeChannelBack(std::optional<int> key) {
    NoteRecord* next = nullptr;
    for (NoteRecord& note : FNotes) {
        if (note.held || note.sustained) {
            next = &note; // the newest wins
        }
    }
    const int channel = FSettings.channel;
    if (next == nullptr) {
        if (key) {
            FMidi.OutNoteOff(channel, *key, 0);
        }
        return;
    }
    if (next->source.IsKey() && key) {
        // Within the bend's reach the sounding note glides to the key's pitch.
        const FixedBendRange reach = FBendRange ? *FBendRange : FixedBendRange(SentBendRange());
        if (reach.KeyFor(KeyPosition(*next), *key) == *key) {
            // The record takes over the sounding key before PlayKeyNote, which then changes the
            // note instead of sending a second note-on. No note-off is sent, since the key now
            // belongs to this note.
            next->key = *key;
            next->sounding = true;
            (void)PlayKeyNote(*next, std::nullopt);
            return;
        }
    }
    if (key) {
        FMidi.OutNoteOff(channel, *key, 0);
    }
    if (next->source.IsKey()) {
        (void)PlayKeyNote(*next, std::nullopt);
        return;
    }
    // The board's note, held by its button, sounds again where it was.
    FBoardDisplaced = false;
    SendBend(channel, next->last.bend);
    SendLoudness(channel, next->last.loudness);
    FMidi.OutNoteOn(channel, FBoardKey, Velocity());
    next->sounding = true;
}

void Instrument::SetPedal(Pedal pedal, bool down) {
    FPedals[static_cast<std::size_t>(pedal)] = down;
    if (PedalDown()) {
        return;
    }
    // The sustained notes end; with one channel the one sounding last, so that the channel
    // goes to a key still held.
    std::vector<NoteSource> sustained;
    // Sources are collected first because EndKeyNote removes records from FNotes, which must not
    // happen during this loop.
    for (const NoteRecord& note : FNotes.Notes()) {
        if (note.sustained) {
            sustained.push_back(note.source);
        }
    }
    // Were the sounding note ended first, TakeChannelBack could start a silent sustained note that
    // this same loop ends a moment later.
    std::stable_partition(sustained.begin(), sustained.end(),
                          [this](NoteSource source) { return !FNotes.Find(source)->sounding; });
    for (const NoteSource source : sustained) {
        EndKeyNote(source);
    }
}

// Ends the notes of one kind, held or sustained. It calls EndKeyNote rather than KeyUp, so a pedal
// that is still down cannot keep them.
void Instrument::EndKeys(NoteSource::Kind kind) {
    FPedals[static_cast<std::size_t>(kind == NoteSource::Kind::Key ? Pedal::Computer
                                                                   : Pedal::Midi)] = false;
    std::vector<NoteSource> ending;
    for (const NoteRecord& note : FNotes.Notes()) {
        if (note.source.kind == kind) {
            ending.push_back(note.source);
        }
    }
    std::stable_partition(ending.begin(), ending.end(),
                          [this](NoteSource source) { return !FNotes.Find(source)->sounding; });
    for (const NoteSource source : ending) {
        EndKeyNote(source);
    }
    // Keys of the other kind held under a pedal that is up now end too.
    SetPedal(kind == NoteSource::Kind::Key ? Pedal::Computer : Pedal::Midi, false);
}

std::optional<Played> Instrument::ShapeNewestKey() {
    NoteRecord* newest = FNotes.Newest();
    // An empty board is refused because both the shaping below and PositionLoudness divide by its
    // size.
    if (newest == nullptr || !newest->source.IsKey() || !newest->sounding || !FPointer ||
        FBoard.width <= 0 || FBoard.height <= 0) {
        return std::nullopt;
    }
    if (!newest->shapeFrom) {
        newest->shapeFrom = FPointer->x; // the pointer has just come over the board
    }
    // The board's full width spans twice the range. With a range of 12 on a board 800 wide, moving
    // 200 to the right gives 200 * 2 * 12 / 800 = 6 semitones. The result replaces the earlier
    // shaping, so repeated calls do not add up.
    newest->shaping = (FPointer->x - *newest->shapeFrom) * 2.0 * FSettings.range / FBoard.width;
    return PlayKeyNote(*newest, LoudnessAt(*FPointer));
}

NoteRecord* Instrument::SoundingNewestKey() {
    NoteRecord* newest = FNotes.Newest();
    return newest != nullptr && newest->source.IsKey() && newest->sounding ? newest : nullptr;
}

void Instrument::GlideNewestKey(int direction, bool fine) {
    NoteRecord* newest = SoundingNewestKey();
    if (newest == nullptr || direction == 0) {
        FGlide.reset();
        return;
    }
    const double rate = KeyGlideSemitonesPerSecond * (fine ? 0.1 : 1.0);
    // The glide remembers the note's source, not its address, so GlideOn can tell when another
    // note has become the newest and stop.
    FGlide = KeyGlide{newest->source, direction < 0 ? -rate : rate, FClock()};
}

std::optional<Played> Instrument::GlideOn(Rounding::Time now) {
    NoteRecord* newest = SoundingNewestKey();
    if (!FGlide || newest == nullptr || newest->source != FGlide->source) {
        FGlide.reset();
        return std::nullopt;
    }
    // Moves by elapsed time, so the speed does not depend on how often this is called: at 2
    // semitones a second, 50 ms add 0.1. Resetting the start to now keeps time from being counted
    // twice.
    const double seconds = std::chrono::duration<double>(now - FGlide->from).count();
    FGlide->from = now;
    newest->shaping += FGlide->rate * seconds;
    return PlayKeyNote(*newest, std::nullopt);
}

std::optional<Played> Instrument::StepNewestKeyLoudness(int steps) {
    NoteRecord* newest = SoundingNewestKey();
    if (newest == nullptr) {
        return std::nullopt;
    }
    return PlayKeyNote(*newest,
                       std::clamp(newest->last.loudness + steps * KeyLoudnessStep, 0, 127));
}

std::optional<Played> Instrument::CentreNewestKey() {
    NoteRecord* newest = SoundingNewestKey();
    if (newest == nullptr) {
        return std::nullopt;
    }
    // A glide still running would move the pitch away again at the next GlideOn. A MIDI keyboard's
    // bend is not reset here and still counts in KeyPosition.
    FGlide.reset();
    newest->shaping = 0;
    // The pointer shapes from where it is now.
    newest->shapeFrom = FPointer ? std::optional<int>(FPointer->x) : std::nullopt;
    return PlayKeyNote(*newest, std::nullopt);
}

std::optional<Played> Instrument::MidiIn(std::span<const std::uint8_t> message) {
    const auto view = midi::ShortMessageView::FromBytes(message);
    if (!view.IsChannelMessage()) {
        return std::nullopt;
    }
    const int channel = view.Channel();
    const NoteSource key = NoteSource::MidiKey(channel, view.data1);
    if (view.StartsNote()) {
        return KeyDown(key, view.data1, view.data2);
    }
    if (view.EndsNote()) {
        KeyUp(key);
        return std::nullopt;
    }
    std::vector<NoteRecord*> notes;
    for (NoteRecord& note : FNotes) {
        // Silent notes are left out, since PlayKeyNote would start them again with a note-on.
        if (note.source.kind == NoteSource::Kind::MidiKey && note.source.id / 128 == channel &&
            note.sounding) {
            notes.push_back(&note);
        }
    }
    switch (view.MessageKind()) {
    case midi::ControlChange:
        if (view.data1 == CcSustain) {
            SetPedal(Pedal::Midi, view.data2 >= PedalDownFrom);
            return std::nullopt;
        }
        if (!PassesOn(view.data1)) {
            return std::nullopt;
        }
        break;
    case midi::PitchBend:
        // The low seven bits come first: data bytes 0 and 96 give 12288, less the centre of 8192
        // is 4096, half the bend upwards. It is stored even when no note sounds, so a key struck
        // later starts bent.
        FMidiBend[static_cast<std::size_t>(channel)] =
            view.data1 + 128 * view.data2 - midi::BendCentre;
        for (NoteRecord* note : notes) {
            (void)PlayKeyNote(*note, std::nullopt);
        }
        return std::nullopt;
    case midi::PolyPressure:
        if (const NoteRecord* note = FNotes.Find(key); note != nullptr && note->sounding) {
            // Sent with the key and channel the note sounds on, which may differ from those
            // struck.
            FMidi.OutShortMsg({midi::StatusOf(midi::PolyPressure, note->channel),
                               static_cast<std::uint8_t>(note->key), view.data2, 0});
        }
        return std::nullopt;
    case midi::ChannelPressure:
        break;
    default:
        return std::nullopt; // program changes: the Voice box chooses the program
    }
    // On the channels of this channel's notes; while none sounds, where the settings go.
    std::vector<int> channels;
    for (const NoteRecord* note : notes) {
        if (std::find(channels.begin(), channels.end(), note->channel) == channels.end()) {
            channels.push_back(note->channel);
        }
    }
    if (channels.empty()) {
        channels.push_back(ChannelsInUse().front());
    }
    // Notes from one keyboard channel may be spread over several output channels, so the message
    // is repeated on each, once.
    for (const int c : channels) {
        FMidi.OutShortMsg({midi::StatusOf(view.MessageKind(), c), view.data1, view.data2, 0});
    }
    return std::nullopt;
}

} // namespace aerolyre
