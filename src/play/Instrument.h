// The instrument core: what the board's gestures and the keys play beyond the window's own
// steps, and the settings sequence. Every note, whoever plays it, is one record in one note
// table; a channel policy gives it its channel (one channel, or an MPE zone's members). A press
// or a touch starts a note, its moves bend it and set its loudness, its release ends it; a key
// chooses a note that the pointer shapes; the options choose the
// snap (towards a scale's notes or a tuning's degrees), the rounding over time, the loudness
// target, MPE and a fixed bend range, with which a note that glides too far is struck again on
// another key. The core keeps the state that a take or a peer needs (each channel's program,
// bend and loudness) and sends everything through TMidiOut. Plain C++: no Qt.
#pragma once

#include "midi/MidiOut.h"
#include "play/ChannelPolicy.h"
#include "play/FixedBendRange.h"
#include "play/NoteSource.h"
#include "play/NoteTable.h"
#include "play/PitchPath.h"
#include "play/PlayOptions.h"
#include "play/SettingsSequence.h"
#include "tuning/KeyPitches.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace aerolyre {

/// The settings row's values, as the settings sequence sends them.
struct PlaySettings {
    int channel = 0; ///< 0-15
    int note = 0;    ///< the base note
    int range = 0;   ///< semitones from the board's middle to either end
    int program = 0; ///< 0-127, the voice less 1
};

/// A position on the board, in its pixels, and a pen's pressure (0-1) when a pen plays.
struct BoardPoint {
    int x = 0;
    int y = 0;
    std::optional<double> pressure;
};

/// The board's size in pixels.
struct BoardSize {
    int width = 0;
    int height = 0;
};

class Instrument {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Sends through midi, which must outlive the instrument. clock gives the time of each
    /// gesture and must be callable. Nothing is sent until ApplySettings.
    Instrument(TMidiOut& midi, PlayOptions options, Clock clock = &std::chrono::steady_clock::now);

    /// The options as the menu leaves them. Leaving a loudness target first sets its
    /// controller to its resting value on every channel in use. MPE is turned on or off by the
    /// next ApplySettings.
    void SetOptions(const PlayOptions& options);
    const PlayOptions& Options() const { return FOptions; }
    /// The mode the settings last went out in: an MPE lower zone, or one channel.
    bool Mpe() const { return FMpe; }

    // The settings sequence.
    /// Sends the settings sequence for settings to the output in use (see Receiver::InUse):
    /// the notes that the new settings would leave sounding on other channels end, an MPE zone
    /// closes when MPE was turned off and is configured while MPE is on, and every channel in
    /// use gets all-notes-off, the program, the bend range and a centred bend. Every note is
    /// forgotten: the settings end them.
    void ApplySettings(const PlaySettings& settings);
    /// The channels in use, which the settings sequence goes to, in order: the channel, or
    /// every channel of the MPE zone (the manager first).
    std::vector<int> ChannelsInUse() const;
    /// The pitch-bend range that the settings send (RPN 0): the fixed bend range when chosen,
    /// else the settings' range.
    int SentBendRange() const;

    // The board's notes. With one channel the board plays one note, whichever button plays
    // it: each press strikes it, each release sends its note-off.
    /// A source that starts a note. In MPE it takes the member channel left free longest;
    /// when all are busy, the oldest note ends and gives its channel up. A note that the
    /// source still had (a release never reported) ends first.
    void Start(NoteSource source);
    /// The source at point: the bend of its position (snapped, then rounded) and its loudness
    /// go to the target on the note's channel. Empty, with nothing sent, in MPE for a source
    /// without a note, and for a board without area. With a fixed bend range, a sounding note
    /// whose pitch lies beyond its key's reach is struck again on the key nearest to it: on
    /// one channel the note-off, the bend, the loudness and the new note-on; in MPE the new note
    /// on a free member channel with its bend and loudness first, then the old note's note-off
    /// (on its own channel as with one channel when no member channel is free).
    std::optional<Played> Move(NoteSource source, BoardPoint point, BoardSize board);
    /// The note-on of a started source, at velocity 127, or at the last loudness (at least
    /// 1) when the loudness goes to the velocity.
    void NoteOn(NoteSource source);
    /// One channel: the note-off of the board's note (on the key it was last placed on),
    /// sounding or not. In MPE: the source's own note-off, if it has a note.
    void Release(NoteSource source);
    /// The mouse sources that a move of the pointer plays: with one channel the board's one
    /// note; in MPE the note of each button held, the oldest first.
    std::vector<NoteSource> MovingPointers() const;
    /// Whether the status line follows this source: its note is the newest (always with one
    /// channel).
    bool Newest(NoteSource source) const;
    /// A mouse button still holds a note after a release: in MPE another button's note; with
    /// one channel never, as a release leaves the board idle.
    bool PointerNotesHeld() const;
    /// Any source still holds a note (a sustained key's note counts).
    bool NotesHeld() const;
    /// The notes being played, the oldest first.
    const NoteTable& Notes() const { return FNotes; }

    // The keys' notes: a key chooses the note, the pointer shapes it.
    /// Where the pointer is over the board (empty: off it), in its pixels, on a board of
    /// board's size. The keys' notes start at its loudness and follow its moves.
    void PointerOver(std::optional<BoardPoint> point, BoardSize board);
    /// Key key (0-127) of source goes down at velocity (1-127): its note sounds the pitch the
    /// tuning gives the key, struck on the key nearest to that pitch and bent the rest, at the
    /// pointer's loudness when it is over the board, else at velocity. With one channel the
    /// newest note takes the channel (the note sounding there ends, its source still holding
    /// it); in MPE it takes a member channel of its own. A key down already is struck again; a
    /// key the mapping leaves unmapped sounds nothing. What it plays, when it sounds.
    std::optional<Played> KeyDown(NoteSource source, int key, int velocity);
    /// The key of source goes up: its note ends, or sounds on while a sustain pedal is down.
    /// With one channel, when its note was the one sounding, the newest note still held takes
    /// the channel again: a key's within the bend's reach by a glide, else struck again.
    void KeyUp(NoteSource source);
    /// The sustain pedals: the computer's (Space) and the MIDI keyboard's (controller 64).
    enum class Pedal { Computer, Midi };
    /// While either pedal is down, released keys sound on; once both are up, they end.
    void SetPedal(Pedal pedal, bool down);
    /// Ends every note of keys of kind (the computer's keys when the window loses the focus),
    /// sustained or not, and lets that kind's pedal up.
    void EndKeys(NoteSource::Kind kind);
    /// The pointer shapes the newest note when it is a key's: its pitch moves by the pointer's
    /// horizontal movement since the note started (2 x range semitones across the board),
    /// snapped and rounded as on the board, and the pointer's height (or a pen's pressure) sets
    /// its loudness. What it plays; empty when the newest note is no key's or the pointer is
    /// off the board.
    std::optional<Played> ShapeNewestKey();

    // The newest key's note from the keyboard alone, for players who cannot drag.
    /// How fast a key's note glides, in semitones a second; a fine glide a tenth of that.
    static constexpr double KeyGlideSemitonesPerSecond = 2;
    /// How much a step louder or softer changes a key's note's loudness (0-127).
    static constexpr int KeyLoudnessStep = 8;
    /// The newest key's note starts gliding down (direction < 0) or up (> 0), fine or not, or
    /// stops (0). It moves on at each Tick (TickWanted while it glides) until it stops, or the
    /// note ends or is no longer the newest. Nothing while no key's note sounds.
    void GlideNewestKey(int direction, bool fine);
    /// The newest key's note steps louder (steps > 0) or softer, within 0-127. What it plays;
    /// empty while no key's note sounds.
    std::optional<Played> StepNewestKeyLoudness(int steps);
    /// The newest key's note back at its key's pitch. What it plays; empty as above.
    std::optional<Played> CentreNewestKey();
    /// A message from a MIDI keyboard (a complete channel message): note-on and note-off play
    /// as keys do, on any channel; controller 64 is the sustain pedal; the pitch bend moves that
    /// channel's notes by up to MidiBendSemitones either way; poly pressure, channel pressure
    /// and the other controllers go to the output on the channels of that channel's notes (the
    /// channel in use, or the MPE manager, while none sounds). Program changes, the parameter
    /// and data-entry controllers and the channel mode messages are dropped: the settings row
    /// and the bend range are the instrument's. What a note that started plays.
    std::optional<Played> MidiIn(std::span<const std::uint8_t> message);
    /// How far a MIDI keyboard's whole bend moves its notes, in semitones.
    static constexpr double MidiBendSemitones = 2;

    // Rounding while the pointer stands still.
    /// Whether a note's rounding has not settled: Tick is wanted every 5 ms or so. Never
    /// while rounding is off.
    bool TickWanted() const;
    /// Advances the rounding of every note that has not settled to the clock's time and sends
    /// the bends that changed. What the newest note now plays, when its bend went out; else
    /// empty.
    std::optional<Played> Tick();

    // The output's state.
    /// The settings sequence for a receiver that has heard nothing (see Receiver::New): the
    /// MPE zone, and each channel in use's program, bend range, bend and loudness as sent.
    std::vector<TMidiShortMsg> SetupMessages() const;
    /// A device has opened on the current port: no peer of it has heard the state yet.
    void DeviceOpened() { FPeerConnections = 0; }
    /// Sends the state to the output when a peer has connected to it since the last look.
    void GreetNewPeers();

private:
    /// The source as the table keeps it: with one channel, every button is the board's one
    /// note.
    NoteSource TableSource(NoteSource source) const;
    /// The board's one note with one channel, made if there is none.
    NoteRecord& BoardNote();

    void Send(const std::vector<TMidiShortMsg>& messages);
    void SendBend(int channel, int bend);
    /// The loudness 0-127 to the target on channel c (0-15).
    void SendLoudness(int c, int value);
    /// The resting value of target on every channel in use.
    void RestLoudness(LoudnessTarget target);
    /// What note's pitch aims at: the targets it can reach.
    ReachableTargets TargetsOf(const NoteRecord& note) const;
    /// The snap at its full with rounding over time: note's pitch rounds, then snaps.
    bool FullSnapRounded(const NoteRecord& note) const;
    /// The pitch sent for note's position: snapped towards its target, then rounded over time
    /// (with the snap at its full, rounded, then on its target).
    double Tuned(NoteRecord& note, double position);
    /// The velocity of a note-on: 127, or the last loudness (at least 1) when the loudness
    /// goes to the velocity.
    int Velocity() const;
    /// Places pitch on a key: played's bend and pitch on the key that plays note's pitch, which
    /// is returned. The board's: the base note, but with a fixed bend range the note's key
    /// while pitch is within its reach (the base note for a note not sounding yet), else the
    /// key nearest to pitch. A key's: its key while pitch is within the reach of the bend range
    /// sent (the key nearest to the key's pitch for a note not sounding yet), else the key
    /// nearest to pitch.
    int PlacePitch(const NoteRecord& note, double pitch, Played& played) const;
    /// Sends played on note: its bend, with its loudness when loudness; struck again on next
    /// when that differs from the key of a sounding note (Restrike).
    void SendPlaced(NoteRecord& note, int next, const Played& played, bool loudness);
    /// Strikes note again on next, as Move says; its channel and key become the new note's.
    void Restrike(NoteRecord& note, int next, const Played& played);
    /// A note's rounding as the options choose it.
    Rounding NewRounding() const;
    /// Advances note's rounding to now and sends its bend when it changed (struck again as
    /// Move says when it went beyond the key's reach); true when sent.
    bool TickNote(NoteRecord& note, Rounding::Time now);
    /// The note of source ends: its note-off, and its channel is free.
    void EndNote(NoteSource source);

    // The keys' notes.
    bool PedalDown() const { return FPedals[0] || FPedals[1]; }
    /// The loudness of the pointer at point: its height, or a pen's pressure when asked.
    int LoudnessAt(const BoardPoint& point) const;
    /// A key's note's pitch as played: the key's pitch, a MIDI keyboard's bend, and the
    /// pointer's movement since the note started.
    double KeyPosition(NoteRecord& note) const;
    /// Snaps, rounds and places a key's note at its position and sends it (with its loudness
    /// when loudness is given); what it played.
    Played PlayKeyNote(NoteRecord& note, std::optional<int> loudness);
    /// One channel: the note sounding on the channel ends; its source still holds it.
    void SilenceChannel();
    /// One channel: the newest note still held or sustained takes the channel from a note on
    /// key that ended just now: a key's within reach by a glide of the bend, else struck again;
    /// with none, the note on key ends.
    void TakeChannelBack(std::optional<int> key);
    /// A key's note ends now, sustained or not.
    void EndKeyNote(NoteSource source);

    TMidiOut& FMidi;
    PlayOptions FOptions;
    Clock FClock;
    /// What the snap aims at, as the options say.
    std::unique_ptr<PitchTargets> FTargets;
    /// The fixed bend range, when chosen.
    std::optional<FixedBendRange> FBendRange;
    PlaySettings FSettings;
    bool FMpe = false;
    std::unique_ptr<ChannelPolicy> FPolicy;
    NoteTable FNotes;
    /// With one channel: the key the board's note was last placed on, which a release ends;
    /// the base note but with a fixed bend range.
    int FBoardKey = 0;
    /// With one channel: a key's note took the channel from the board's note, which has ended.
    bool FBoardDisplaced = false;
    /// What each key sounds, as the options' tuning says.
    KeyPitches FKeyPitches;
    /// Where the pointer is over the board, and the board's size.
    std::optional<BoardPoint> FPointer;
    BoardSize FBoard;
    /// The pedals down, by Pedal.
    std::array<bool, 2> FPedals{};
    /// Each MIDI keyboard channel's bend, -8192..8191.
    std::array<int, 16> FMidiBend{};
    /// A key's note gliding from the keyboard: which, how fast (semitones a second), since when.
    struct KeyGlide {
        NoteSource source;
        double rate = 0;
        Rounding::Time from;
    };
    std::optional<KeyGlide> FGlide;
    /// The newest note when it is a key's note that sounds, else nullptr.
    NoteRecord* SoundingNewestKey();
    /// Moves the gliding note on to now; what it plays, or empty when the glide has ended.
    std::optional<Played> GlideOn(Rounding::Time now);
    /// The loudness of the last position played: the velocity of a note-on.
    int FPressLoudness = 0;
    /// What each channel was last sent: program, bend and loudness message.
    std::array<int, 16> FProgram{};
    std::array<int, 16> FBend{};
    std::array<std::optional<TMidiShortMsg>, 16> FLastLoudness{};
    /// The peer connections of the open device that have had the state.
    std::uint32_t FPeerConnections = 0;
};

} // namespace aerolyre
