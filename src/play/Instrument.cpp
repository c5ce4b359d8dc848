#include "play/Instrument.h"

#include "midi/MidiVocabulary.h"
#include "play/LoudnessPath.h"
#include "play/OutputSetup.h"
#include "play/PitchPath.h"

#include <algorithm>

namespace aerolyre {

namespace {

std::unique_ptr<PitchTargets> TargetsFor(const StartOptions& options) {
    return std::make_unique<ScaleTargets>(options.scale);
}

} // namespace

Instrument::Instrument(TMidiOut& midi, StartOptions options, Clock clock)
    : FMidi(midi), FOptions(std::move(options)), FClock(std::move(clock)),
      FTargets(TargetsFor(FOptions)) {}

void Instrument::SetOptions(const StartOptions& options) {
    if (options.loudness != FOptions.loudness) {
        RestLoudness(FOptions.loudness);
    }
    FOptions = options;
    FTargets = TargetsFor(FOptions);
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
    FMpeNotes.push_back({gesture, taken.channel, FSettings.note, NewRounding()});
}

std::optional<Played> Instrument::Move(Gesture gesture, BoardPoint point, BoardSize board) {
    int channel = FSettings.channel;
    NoteRounding* round = &FRound;
    if (FMpe) {
        const auto held = FindNote(gesture);
        if (held == FMpeNotes.end()) {
            return std::nullopt;
        }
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
    played.bend = SentBend(pitch);
    played.pitch = BendPitch(played.bend, FSettings.note, FSettings.range);
    played.loudness = point.pressure && FOptions.penPressure
                          ? PressureLoudness(*point.pressure)
                          : PositionLoudness(played.y, board.height);
    round->last = played;
    FMidi.OutBend(channel, played.bend);
    SendLoudness(channel, played.loudness);
    return played;
}

double Instrument::SentPitch(double played) const {
    // Snap 0 sends the pitch as played.
    if (FOptions.snapPercent <= 0) {
        return played;
    }
    return SnapPitch(played, FTargets->Nearest(played), FOptions.snapPercent);
}

int Instrument::SentBend(double pitch) const {
    return PitchBend(pitch, FSettings.note, FSettings.range);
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
        return TickNote(FRound, FSettings.channel, now) ? std::optional(FRound.last) : std::nullopt;
    }
    std::optional<Played> newest;
    for (MpeNote& held : FMpeNotes) {
        if (TickNote(held.round, held.channel, now) && &held == &FMpeNotes.back()) {
            newest = held.round.last;
        }
    }
    return newest;
}

bool Instrument::TickNote(NoteRounding& round, int c, Rounding::Time now) {
    const std::optional<double> pitch = round.rounding.Tick(now, *FTargets);
    if (!pitch) {
        return false;
    }
    // The same bend again would say nothing new.
    const int bend = SentBend(*pitch);
    if (bend == round.last.bend) {
        return false;
    }
    round.last.bend = bend;
    round.last.pitch = BendPitch(bend, FSettings.note, FSettings.range);
    FMidi.OutBend(c, bend);
    return true;
}

void Instrument::NoteOn(Gesture gesture) {
    // With the loudness as velocity, the press's position sets it, at least 1 so that the
    // note-on is no note-off.
    const int velocity =
        FOptions.loudness == LoudnessTarget::Velocity ? std::max(1, FPressLoudness) : 127;
    if (FMpe) {
        const auto held = FindNote(gesture);
        if (held != FMpeNotes.end()) {
            FMidi.OutNoteOn(held->channel, held->note, velocity);
        }
        return;
    }
    FMidi.OutNoteOn(FSettings.channel, FSettings.note, velocity);
    FSoundingCh = FSettings.channel;
    FNoteButtons.insert(gesture.id);
}

void Instrument::Release(Gesture gesture) {
    if (FMpe) {
        EndNote(gesture);
        return;
    }
    FMidi.OutNoteOff(FSettings.channel, FSettings.note, 0);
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
        channel.bendRange = FSettings.range;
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
