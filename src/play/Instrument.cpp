#include "play/Instrument.h"

#include "midi/MidiVocabulary.h"
#include "play/LoudnessPath.h"
#include "play/OutputSetup.h"
#include "play/PitchPath.h"
#include "play/TuningTargets.h"

#include <algorithm>

namespace aerolyre {

namespace {

std::unique_ptr<PitchTargets> TargetsFor(const StartOptions& options) {
    if (options.tuning) {
        return std::make_unique<TuningTargets>(TuningPitches(
            *options.tuning, options.keyboardMapping ? &*options.keyboardMapping : nullptr));
    }
    return std::make_unique<ScaleTargets>(options.scale);
}

std::optional<FixedBendRange> BendRangeFor(const StartOptions& options) {
    if (options.bendRange <= 0) {
        return std::nullopt;
    }
    return FixedBendRange(options.bendRange);
}

} // namespace

Instrument::Instrument(TMidiOut& midi, StartOptions options, Clock clock)
    : FMidi(midi), FOptions(std::move(options)), FClock(std::move(clock)),
      FTargets(TargetsFor(FOptions)), FBendRange(BendRangeFor(FOptions)) {}

void Instrument::SetOptions(const StartOptions& options) {
    if (options.loudness != FOptions.loudness) {
        RestLoudness(FOptions.loudness);
    }
    FOptions = options;
    FTargets = TargetsFor(FOptions);
    FBendRange = BendRangeFor(FOptions);
}

void Instrument::BeginSettings(const PlaySettings& settings) {
    FSettings = settings;
    // MPE notes held on member channels that the new settings leave would sound on forever;
    // in MPE mode the settings end every channel's notes.
    if (!FOptions.mpe) {
        for (const MpeNote& held : FMpeNotes) {
            if (held.channel != settings.channel) {
                FMidi.OutAllNoteOff(held.channel);
            }
        }
    }
    FMpeNotes.clear();
    FMpeChannels.Reset();
    if (FMpe != FOptions.mpe) {
        if (FMpe) {
            // An MPE synth stays in MPE until its zone is closed: no member channels.
            FMidi.OutRPN(MpeManagerChannel, MpeConfigurationRpnMsb, MpeConfigurationRpnLsb, 0);
        }
        FMpe = FOptions.mpe;
    }
    if (FMpe) {
        // The configuration resets the receiver's zone: the settings follow it.
        FMidi.OutRPN(MpeManagerChannel, MpeConfigurationRpnMsb, MpeConfigurationRpnLsb,
                     MpeMemberCount);
    } else if (FSoundingCh >= 0 && FSoundingCh != settings.channel) {
        // A note still held on the channel being left would sound on forever.
        FMidi.OutAllNoteOff(FSoundingCh);
    }
    FSoundingCh = -1;
    FNoteButtons.clear();
    FKey = settings.note;
    FRound = {};
}

std::vector<int> Instrument::ChannelsInUse() const {
    if (!FMpe) {
        return {FSettings.channel};
    }
    std::vector<int> channels;
    for (int c = MpeManagerChannel; c < MpeFirstMemberChannel + MpeMemberCount; ++c) {
        channels.push_back(c);
    }
    return channels;
}

std::vector<Instrument::MpeNote>::iterator Instrument::FindNote(Gesture gesture) {
    return std::find_if(FMpeNotes.begin(), FMpeNotes.end(),
                        [gesture](const MpeNote& n) { return n.gesture == gesture; });
}

std::vector<Instrument::MpeNote>::const_iterator Instrument::FindNote(Gesture gesture) const {
    return std::find_if(FMpeNotes.begin(), FMpeNotes.end(),
                        [gesture](const MpeNote& n) { return n.gesture == gesture; });
}

void Instrument::Start(Gesture gesture) {
    if (!FMpe) {
        FRound = NewRounding(); // a press starts the one note afresh
        return;
    }
    EndNote(gesture); // a release the board never reported
    const MpeChannels::Taken taken = FMpeChannels.Take();
    if (taken.stolen) {
        const auto oldest =
            std::find_if(FMpeNotes.begin(), FMpeNotes.end(),
                         [&taken](const MpeNote& n) { return n.channel == taken.channel; });
        if (oldest != FMpeNotes.end()) {
            FMidi.OutNoteOff(oldest->channel, oldest->note, 0);
            FMpeNotes.erase(oldest);
        }
    }
    // Listed before sending, so that a failing send still leaves the note to be ended.
    FMpeNotes.push_back({gesture, taken.channel, FSettings.note, false, NewRounding()});
}

std::optional<Played> Instrument::Move(Gesture gesture, BoardPoint point, BoardSize board) {
    int channel = FSettings.channel;
    MpeNote* held = nullptr;
    NoteRounding* round = &FRound;
    if (FMpe) {
        const auto found = FindNote(gesture);
        if (found == FMpeNotes.end()) {
            return std::nullopt;
        }
        held = &*found;
        channel = held->channel;
        round = &held->round;
    }
    // A collapsed board gives no position to play.
    if (board.width <= 0 || board.height <= 0) {
        return std::nullopt;
    }
    Played played;
    played.x = std::clamp(point.x, 0, board.width);
    played.y = std::clamp(point.y, 0, board.height);
    const double position =
        BendPitch(PositionBend(played.x, board.width), FSettings.note, FSettings.range);
    double pitch = SentPitch(position);
    if (round->rounding.Active()) {
        pitch = round->rounding.Play(FClock(), pitch, *FTargets);
    }
    played.loudness = point.pressure && FOptions.penPressure
                          ? PressureLoudness(*point.pressure)
                          : PositionLoudness(played.y, board.height);
    // The key the note is on; a note not struck yet starts from the base note.
    int& key = held != nullptr ? held->note : FKey;
    const bool sounding = held != nullptr ? held->sounding : FSoundingCh >= 0;
    const int next = PlacePitch(pitch, key, sounding, played);
    round->last = played;
    SendPlaced(held != nullptr ? held->channel : channel, key, sounding, next, played, true);
    return played;
}

int Instrument::PlacePitch(double pitch, int key, bool sounding, Played& played) const {
    const int next =
        FBendRange ? FBendRange->KeyFor(pitch, sounding ? key : FSettings.note) : FSettings.note;
    played.bend = PitchBend(pitch, next, SentBendRange());
    played.pitch = BendPitch(played.bend, next, SentBendRange());
    return next;
}

void Instrument::SendPlaced(int& channel, int& key, bool sounding, int next, const Played& played,
                            bool loudness) {
    if (sounding && next != key) {
        Restrike(channel, key, next, played);
        return;
    }
    key = next;
    FMidi.OutBend(channel, played.bend);
    if (loudness) {
        SendLoudness(channel, played.loudness);
    }
}

void Instrument::Restrike(int& channel, int& key, int next, const Played& played) {
    const int old = key;
    if (!FMpe || FMpeChannels.InUse() >= MpeMemberCount) {
        FMidi.OutNoteOff(channel, old, 0);
        key = next;
        FMidi.OutBend(channel, played.bend);
        SendLoudness(channel, played.loudness);
        FMidi.OutNoteOn(channel, next, Velocity());
        return;
    }
    // A legato change: the new note sounds before the old one ends.
    const int oldChannel = channel;
    channel = FMpeChannels.Take().channel;
    key = next;
    FMidi.OutBend(channel, played.bend);
    SendLoudness(channel, played.loudness);
    FMidi.OutNoteOn(channel, next, Velocity());
    FMpeChannels.Free(oldChannel);
    FMidi.OutNoteOff(oldChannel, old, 0);
}

int Instrument::SentBendRange() const {
    return FBendRange ? FBendRange->Range() : FSettings.range;
}

double Instrument::SentPitch(double played) const {
    // Snap 0 sends the pitch as played.
    if (FOptions.snapPercent <= 0) {
        return played;
    }
    return SnapPitch(played, FTargets->Nearest(played), FOptions.snapPercent);
}

int Instrument::Velocity() const {
    // With the loudness as velocity, the position sets it, at least 1 so that the note-on is
    // no note-off.
    return FOptions.loudness == LoudnessTarget::Velocity ? std::max(1, FPressLoudness) : 127;
}

Instrument::NoteRounding Instrument::NewRounding() const {
    return {Rounding({FOptions.roundMs, FOptions.roundInitial}), {}};
}

bool Instrument::TickWanted() const {
    if (!FMpe) {
        return !FRound.rounding.Settled();
    }
    return std::any_of(FMpeNotes.begin(), FMpeNotes.end(),
                       [](const MpeNote& n) { return !n.round.rounding.Settled(); });
}

std::optional<Played> Instrument::Tick() {
    if (!TickWanted()) {
        return std::nullopt;
    }
    const Rounding::Time now = FClock();
    if (!FMpe) {
        int channel = FSettings.channel;
        return TickNote(FRound, channel, FKey, FSoundingCh >= 0, now) ? std::optional(FRound.last)
                                                                      : std::nullopt;
    }
    std::optional<Played> newest;
    for (MpeNote& held : FMpeNotes) {
        if (TickNote(held.round, held.channel, held.note, held.sounding, now) &&
            &held == &FMpeNotes.back()) {
            newest = held.round.last;
        }
    }
    return newest;
}

bool Instrument::TickNote(NoteRounding& round, int& channel, int& key, bool sounding,
                          Rounding::Time now) {
    const std::optional<double> pitch = round.rounding.Tick(now, *FTargets);
    if (!pitch) {
        return false;
    }
    Played played = round.last;
    const int next = PlacePitch(*pitch, key, sounding, played);
    // The same bend on the same key again would say nothing new.
    if (played.bend == round.last.bend && next == key) {
        return false;
    }
    round.last = played;
    SendPlaced(channel, key, sounding, next, played, false);
    return true;
}

void Instrument::NoteOn(Gesture gesture) {
    const int velocity = Velocity();
    if (FMpe) {
        const auto held = FindNote(gesture);
        if (held != FMpeNotes.end()) {
            held->sounding = true;
            FMidi.OutNoteOn(held->channel, held->note, velocity);
        }
        return;
    }
    FMidi.OutNoteOn(FSettings.channel, FKey, velocity);
    FSoundingCh = FSettings.channel;
    FNoteButtons.insert(gesture.id);
}

void Instrument::Release(Gesture gesture) {
    if (FMpe) {
        EndNote(gesture);
        return;
    }
    FMidi.OutNoteOff(FSettings.channel, FKey, 0);
    // Another button held may still sound its note.
    FNoteButtons.erase(gesture.id);
    if (FNoteButtons.empty()) {
        FSoundingCh = -1;
        FRound = {};
    }
}

void Instrument::EndNote(Gesture gesture) {
    const auto held = FindNote(gesture);
    if (held == FMpeNotes.end()) {
        return;
    }
    const MpeNote ended = *held;
    FMpeNotes.erase(held);
    FMpeChannels.Free(ended.channel);
    FMidi.OutNoteOff(ended.channel, ended.note, 0);
}

std::vector<Gesture> Instrument::MovingPointers() const {
    if (!FMpe) {
        return {Gesture::Pointer(0)};
    }
    std::vector<Gesture> pointers;
    for (const MpeNote& held : FMpeNotes) {
        if (held.gesture.source == Gesture::Source::Pointer) {
            pointers.push_back(held.gesture);
        }
    }
    return pointers;
}

bool Instrument::Newest(Gesture gesture) const {
    return !FMpe || (!FMpeNotes.empty() && FMpeNotes.back().gesture == gesture);
}

bool Instrument::PointerNotesHeld() const {
    return std::any_of(FMpeNotes.begin(), FMpeNotes.end(), [](const MpeNote& n) {
        return n.gesture.source == Gesture::Source::Pointer;
    });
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
    FLastLoudness[static_cast<std::size_t>(c)] = message;
}

void Instrument::RestLoudness(LoudnessTarget target) {
    for (const int c : ChannelsInUse()) {
        const std::optional<TMidiShortMsg> message =
            LoudnessMessage(target, c, RestingLoudness(target));
        if (message) {
            FMidi.OutShortMsg(*message);
            FLastLoudness[static_cast<std::size_t>(c)] = message;
        }
    }
}

std::vector<TMidiShortMsg> Instrument::SetupMessages() const {
    OutputSetup setup;
    if (FMpe) {
        setup.mpeMembers = MpeMemberCount;
    }
    const auto port = static_cast<std::size_t>(FMidi.CurPORT);
    for (const int c : ChannelsInUse()) {
        ChannelSetup channel;
        channel.channel = c;
        channel.program = FMidi.PCStatus.at(port)[static_cast<std::size_t>(c)];
        channel.bendRange = SentBendRange();
        channel.bend = FMidi.PBStatus.at(port)[static_cast<std::size_t>(c)] - midi::BendCentre;
        channel.loudness = FLastLoudness[static_cast<std::size_t>(c)];
        setup.channels.push_back(channel);
    }
    return aerolyre::SetupMessages(setup);
}

void Instrument::GreetNewPeers() {
    const std::uint32_t connections = FMidi.PeerConnections();
    if (connections == FPeerConnections) {
        return;
    }
    FPeerConnections = connections;
    for (const TMidiShortMsg& message : SetupMessages()) {
        FMidi.OutShortMsg(message);
    }
}

} // namespace aerolyre
