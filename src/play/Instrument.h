// The instrument core: what the board's gestures play beyond the window's own steps, and the
// settings sequence. Every note, whoever plays it, is one record in one note table; a channel
// policy gives it its channel (one channel, or an MPE zone's members). A press or a touch starts
// a note, its moves bend it and set its loudness, its release ends it; the options choose the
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
    /// Any source still holds a note.
    bool NotesHeld() const;
    /// The notes being played, the oldest first.
    const NoteTable& Notes() const { return FNotes; }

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
    /// A message from a MIDI keyboard (a complete channel message); see the keys' notes.
    void MidiIn(std::span<const std::uint8_t> message);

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
    /// The pitch sent for the pitch of a position: snapped towards its target.
    double SentPitch(double played) const;
    /// The velocity of a note-on: 127, or the last loudness (at least 1) when the loudness
    /// goes to the velocity.
    int Velocity() const;
    /// Places pitch on a key: played's bend and pitch on the key that plays it, which is
    /// returned. The base note, but with a fixed bend range: key while pitch is within its
    /// reach (the base note for a note not sounding yet), else the key nearest to pitch.
    int PlacePitch(double pitch, int key, bool sounding, Played& played) const;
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
