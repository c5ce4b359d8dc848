#include "play/Instrument.h"

#include "midi/MidiVocabulary.h"
#include "play/LoudnessPath.h"
#include "play/TuningTargets.h"

#include <algorithm>
#include <limits>

namespace aerolyre {

namespace {

std::unique_ptr<PitchTargets> TargetsFor(const PlayOptions& options) {
    if (options.tuning) {
        return std::make_unique<TuningTargets>(TuningPitches(
            *options.tuning, options.keyboardMapping ? &*options.keyboardMapping : nullptr));
    }
    return std::make_unique<ScaleTargets>(options.scale);
}

std::optional<FixedBendRange> BendRangeFor(const PlayOptions& options) {
    if (options.bendRange <= 0) {
        return std::nullopt;
    }
    return FixedBendRange(options.bendRange);
}

KeyPitches KeyPitchesFor(const PlayOptions& options) {
    return KeyPitches(options.tuning ? &*options.tuning : nullptr,
                      options.tuning && options.keyboardMapping ? &*options.keyboardMapping
                                                                : nullptr);
}

// With one channel the board's buttons play one note, kept under the first button.
const NoteSource BoardPointer = NoteSource::Pointer(0);

std::size_t Index(int channel) {
    return static_cast<std::size_t>(channel & 0x0F);
}

} // namespace

Instrument::Instrument(TMidiOut& midi, PlayOptions options, Clock clock)
    : FMidi(midi), FOptions(std::move(options)), FClock(std::move(clock)),
      FTargets(TargetsFor(FOptions)), FBendRange(BendRangeFor(FOptions)),
      FPolicy(MakeOneChannel(FSettings.channel)), FKeyPitches(KeyPitchesFor(FOptions)) {}

void Instrument::SetOptions(const PlayOptions& options) {
    if (options.loudness != FOptions.loudness) {
        RestLoudness(FOptions.loudness);
    }
    FOptions = options;
    FTargets = TargetsFor(FOptions);
    FBendRange = BendRangeFor(FOptions);
    FKeyPitches = KeyPitchesFor(FOptions);
}

// ---- The settings sequence ----

void Instrument::ApplySettings(const PlaySettings& settings) {
    OutputState change;
    // Notes held on channels that the new settings leave would sound on forever; with MPE on,
    // the settings end every channel's notes.
    if (!FOptions.mpe) {
        for (const NoteRecord& note : FNotes.Notes()) {
            if ((FMpe || note.sounding) && note.channel != settings.channel) {
                change.channelsLeft.push_back(note.channel);
            }
        }
    }
    // An MPE synth stays in MPE until its zone is closed.
    change.zoneClosed = FMpe && !FOptions.mpe;
    FMpe = FOptions.mpe;
    FSettings = settings;
    FNotes.Clear();
    FPolicy = FMpe ? MakeMpeZone() : MakeOneChannel(settings.channel);
    FBoardKey = settings.note;
    FBoardDisplaced = false;
    if (FMpe) {
        change.mpeMembers = MpeMemberCount;
    }
    for (const int c : FPolicy->Channels()) {
        FProgram[Index(c)] = settings.program;
        FBend[Index(c)] = 0;
        change.channels.push_back({c, settings.program, SentBendRange(), 0, {}});
    }
    Send(SettingsSequence(change, Receiver::InUse));
}

std::vector<int> Instrument::ChannelsInUse() const {
    return FPolicy->Channels();
}

int Instrument::SentBendRange() const {
    return FBendRange ? FBendRange->Range() : FSettings.range;
}

std::vector<TMidiShortMsg> Instrument::SetupMessages() const {
    OutputState state;
    if (FMpe) {
        state.mpeMembers = MpeMemberCount;
    }
    for (const int c : ChannelsInUse()) {
        state.channels.push_back(
            {c, FProgram[Index(c)], SentBendRange(), FBend[Index(c)], FLastLoudness[Index(c)]});
    }
    return SettingsSequence(state, Receiver::New);
}

void Instrument::GreetNewPeers() {
    const std::uint32_t connections = FMidi.PeerConnections();
    if (connections == FPeerConnections) {
        return;
    }
    FPeerConnections = connections;
    Send(SetupMessages());
}

// ---- The board's notes ----

NoteSource Instrument::TableSource(NoteSource source) const {
    return FPolicy->OneChannel() && source.kind == NoteSource::Kind::Pointer ? BoardPointer
                                                                             : source;
}

NoteRecord& Instrument::BoardNote() {
    if (NoteRecord* note = FNotes.Find(BoardPointer)) {
        return *note;
    }
    NoteRecord note;
    note.source = BoardPointer;
    note.channel = FSettings.channel;
    note.key = FBoardKey;
    return FNotes.Add(std::move(note));
}

void Instrument::Start(NoteSource source) {
    if (TableSource(source) == BoardPointer) {
        // A press starts the board's one note afresh; its own note still sounding goes on, a
        // key's ends: the newest note takes the channel.
        if (const NoteRecord* sounding = FNotes.Sounding();
            sounding != nullptr && sounding->source.IsKey()) {
            SilenceChannel();
        }
        FBoardDisplaced = false;
        NoteRecord& note = BoardNote();
        note.held = true;
        note.rounding = NewRounding();
        note.last = {};
        return;
    }
    EndNote(source); // a release the board never reported
    const ChannelPolicy::Taken taken = FPolicy->Take();
    if (taken.stolen) {
        if (const NoteRecord* oldest = FNotes.OnChannel(taken.channel)) {
            const NoteRecord ended = *oldest;
            FNotes.Remove(ended.source);
            FMidi.OutNoteOff(ended.channel, ended.key, 0);
        }
    }
    // Listed before sending, so that a failing send still leaves the note to be ended.
    NoteRecord note;
    note.source = source;
    note.channel = taken.channel;
    note.key = FSettings.note;
    note.rounding = NewRounding();
    FNotes.Add(std::move(note));
}

std::optional<Played> Instrument::Move(NoteSource source, BoardPoint point, BoardSize board) {
    NoteRecord* note = FNotes.Find(TableSource(source));
    if (note == nullptr && !FPolicy->OneChannel()) {
        return std::nullopt;
    }
    // A collapsed board gives no position to play.
    if (board.width <= 0 || board.height <= 0) {
        return std::nullopt;
    }
    // With one channel the board plays without a note too (after a press at its left edge):
    // the bend and the loudness from the key the board's note was last on.
    NoteRecord unstruck;
    if (note == nullptr) {
        unstruck.source = BoardPointer;
        unstruck.channel = FSettings.channel;
        unstruck.key = FBoardKey;
        note = &unstruck;
    }
    Played played;
    played.x = std::clamp(point.x, 0, board.width);
    played.y = std::clamp(point.y, 0, board.height);
    const double position =
        BendPitch(PositionBend(played.x, board.width), FSettings.note, FSettings.range);
    const double pitch = Tuned(*note, position);
    played.loudness = point.pressure && FOptions.penPressure
                          ? PressureLoudness(*point.pressure)
                          : PositionLoudness(played.y, board.height);
    const int next = PlacePitch(*note, pitch, played);
    note->last = played;
    SendPlaced(*note, next, played, true);
    return played;
}

void Instrument::NoteOn(NoteSource source) {
    const int velocity = Velocity();
    if (TableSource(source) == BoardPointer) {
        NoteRecord& note = BoardNote();
        FMidi.OutNoteOn(note.channel, note.key, velocity);
        note.sounding = true;
        note.strikers.insert(source.id);
        return;
    }
    if (NoteRecord* note = FNotes.Find(source)) {
        note->sounding = true;
        FMidi.OutNoteOn(note->channel, note->key, velocity);
    }
}

void Instrument::Release(NoteSource source) {
    if (TableSource(source) != BoardPointer) {
        EndNote(source);
        return;
    }
    // A key's note that took the channel ended the board's note already.
    const bool displaced = FBoardDisplaced;
    if (!displaced) {
        FMidi.OutNoteOff(FSettings.channel, FBoardKey, 0);
    }
    // Another button may still have struck the note; the board is idle after any release.
    NoteRecord* note = FNotes.Find(BoardPointer);
    if (note == nullptr) {
        return;
    }
    note->strikers.erase(source.id);
    note->held = false;
    if (!note->strikers.empty()) {
        return;
    }
    const bool sounded = note->sounding && !displaced;
    FNotes.Remove(BoardPointer);
    FBoardDisplaced = false;
    // A key still held takes the channel back.
    if (sounded && FNotes.Any([](const NoteRecord& n) { return n.held || n.sustained; })) {
        TakeChannelBack(std::nullopt);
    }
}

void Instrument::EndNote(NoteSource source) {
    const NoteRecord* found = FNotes.Find(source);
    if (found == nullptr) {
        return;
    }
    const NoteRecord ended = *found;
    FNotes.Remove(source);
    FPolicy->Free(ended.channel);
    FMidi.OutNoteOff(ended.channel, ended.key, 0);
}

std::vector<NoteSource> Instrument::MovingPointers() const {
    if (FPolicy->OneChannel()) {
        // While a key's note has the channel, the board plays nothing.
        return FBoardDisplaced ? std::vector<NoteSource>{} : std::vector<NoteSource>{BoardPointer};
    }
    std::vector<NoteSource> pointers;
    for (const NoteRecord& note : FNotes.Notes()) {
        if (note.source.kind == NoteSource::Kind::Pointer && note.held) {
            pointers.push_back(note.source);
        }
    }
    return pointers;
}

bool Instrument::Newest(NoteSource source) const {
    if (FPolicy->OneChannel()) {
        return !FBoardDisplaced || source.IsKey();
    }
    const NoteRecord* newest = FNotes.Newest();
    return newest != nullptr && newest->source == source;
}

bool Instrument::PointerNotesHeld() const {
    return FNotes.Any(
        [](const NoteRecord& n) { return n.held && n.source.kind == NoteSource::Kind::Pointer; });
}

bool Instrument::NotesHeld() const {
    return FNotes.Any([](const NoteRecord& n) { return n.held || n.sustained; });
}

// ---- Pitch and loudness ----

int Instrument::PlacePitch(const NoteRecord& note, double pitch, Played& played) const {
    int next = FSettings.note;
    if (note.source.IsKey()) {
        // A key's note may go anywhere: beyond the bend's reach it is struck again.
        const FixedBendRange reach = FBendRange ? *FBendRange : FixedBendRange(SentBendRange());
        next = reach.KeyFor(pitch, note.sounding ? note.key : NearestKey(note.keyPitch));
    } else if (FBendRange) {
        next = FBendRange->KeyFor(pitch, note.sounding ? note.key : FSettings.note);
    }
    played.bend = PitchBend(pitch, next, SentBendRange());
    played.pitch = BendPitch(played.bend, next, SentBendRange());
    return next;
}

void Instrument::SendPlaced(NoteRecord& note, int next, const Played& played, bool loudness) {
    if (note.sounding && next != note.key) {
        Restrike(note, next, played);
    } else {
        note.key = next;
        SendBend(note.channel, played.bend);
        if (loudness) {
            SendLoudness(note.channel, played.loudness);
        }
    }
    if (note.source == BoardPointer && FPolicy->OneChannel()) {
        FBoardKey = note.key;
    }
}

void Instrument::Restrike(NoteRecord& note, int next, const Played& played) {
    const int old = note.key;
    if (FPolicy->Full()) {
        FMidi.OutNoteOff(note.channel, old, 0);
        note.key = next;
        SendBend(note.channel, played.bend);
        SendLoudness(note.channel, played.loudness);
        FMidi.OutNoteOn(note.channel, next, Velocity());
        return;
    }
    // A legato change: the new note sounds before the old one ends.
    const int oldChannel = note.channel;
    note.channel = FPolicy->Take().channel;
    note.key = next;
    SendBend(note.channel, played.bend);
    SendLoudness(note.channel, played.loudness);
    FMidi.OutNoteOn(note.channel, next, Velocity());
    FPolicy->Free(oldChannel);
    FMidi.OutNoteOff(oldChannel, old, 0);
}

ReachableTargets Instrument::TargetsOf(const NoteRecord& note) const {
    // A board's note that keeps its key reaches as far as the bend goes; struck again, any.
    if (note.source.IsKey() || FBendRange) {
        return {*FTargets, -std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity()};
    }
    return {*FTargets, BendPitch(-midi::BendCentre, FSettings.note, FSettings.range),
            BendPitch(midi::BendCentre - 1, FSettings.note, FSettings.range)};
}

bool Instrument::FullSnapRounded(const NoteRecord& note) const {
    return FOptions.snapPercent >= HighestSnapPercent && note.rounding.Active();
}

double Instrument::Tuned(NoteRecord& note, double position) {
    const ReachableTargets targets = TargetsOf(note);
    // With the snap at its full, the rounding goes first, so that the vibrato it keeps moves
    // the pitch between targets no more than the pointer does, and the pitch stays on one.
    const bool full = FullSnapRounded(note);
    double pitch = full || FOptions.snapPercent <= 0
                       ? position
                       : SnapPitch(position, targets.Nearest(position), FOptions.snapPercent);
    if (note.rounding.Active()) {
        pitch = note.rounding.Play(FClock(), pitch, targets);
    }
    return full ? targets.Nearest(pitch) : pitch;
}

int Instrument::Velocity() const {
    // With the loudness as velocity, the position sets it, at least 1 so that the note-on is
    // no note-off.
    return FOptions.loudness == LoudnessTarget::Velocity ? std::max(1, FPressLoudness) : 127;
}

Rounding Instrument::NewRounding() const {
    return Rounding({FOptions.roundMs, FOptions.roundInitial});
}

bool Instrument::TickWanted() const {
    return FGlide || FNotes.Any([](const NoteRecord& n) { return !n.rounding.Settled(); });
}

std::optional<Played> Instrument::Tick() {
    if (!TickWanted()) {
        return std::nullopt;
    }
    const Rounding::Time now = FClock();
    std::optional<Played> newest = GlideOn(now);
    for (auto note = FNotes.begin(); note != FNotes.end(); ++note) {
        if (TickNote(*note, now) && note + 1 == FNotes.end()) {
            newest = note->last;
        }
    }
    return newest;
}

bool Instrument::TickNote(NoteRecord& note, Rounding::Time now) {
    const ReachableTargets targets = TargetsOf(note);
    std::optional<double> pitch = note.rounding.Tick(now, targets);
    if (!pitch) {
        return false;
    }
    if (FullSnapRounded(note)) {
        pitch = targets.Nearest(*pitch);
    }
    Played played = note.last;
    const int next = PlacePitch(note, *pitch, played);
    // The same bend on the same key again would say nothing new.
    if (played.bend == note.last.bend && next == note.key) {
        return false;
    }
    note.last = played;
    SendPlaced(note, next, played, false);
    return true;
}

// ---- Sending ----

void Instrument::Send(const std::vector<TMidiShortMsg>& messages) {
    for (const TMidiShortMsg& message : messages) {
        FMidi.OutShortMsg(message);
    }
}

void Instrument::SendBend(int channel, int bend) {
    FMidi.OutBend(channel, bend);
    FBend[Index(channel)] = bend;
}

void Instrument::SendLoudness(int c, int value) {
    FPressLoudness = value;
    const std::optional<TMidiShortMsg> message = LoudnessMessage(FOptions.loudness, c, value);
    if (!message) {
        return;
    }
    // Controllers go through OutCtrlChg, as the board always sent them.
    if (FOptions.loudness == LoudnessTarget::Pressure) {
        FMidi.OutShortMsg(*message);
    } else {
        FMidi.OutCtrlChg(c, message->Data1, value);
    }
    FLastLoudness[Index(c)] = message;
}

void Instrument::RestLoudness(LoudnessTarget target) {
    for (const int c : ChannelsInUse()) {
        const std::optional<TMidiShortMsg> message =
            LoudnessMessage(target, c, RestingLoudness(target));
        if (message) {
            FMidi.OutShortMsg(*message);
            FLastLoudness[Index(c)] = message;
        }
    }
}

} // namespace aerolyre
