// The instrument core: what the board's gestures play beyond the window's own steps. A press or
// a touch starts a note, its moves bend it and set its loudness, its release ends it; the
// options choose the snap (towards a scale's notes or a tuning's degrees), the rounding over
// time, the loudness target, MPE, where every note has a member channel of its own, and a fixed
// bend range, with which a note that glides too far is struck again on another key. Everything
// goes out through TMidiOut. Plain C++: no Qt.
#pragma once

#include "midi/MidiOut.h"
#include "options/Options.h"
#include "play/FixedBendRange.h"
#include "play/MpeChannels.h"
#include "play/PitchPath.h"
#include "play/Rounding.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace aerolyre {

/// The settings row's values, as the settings sequence sends them.
struct PlaySettings {
    int channel = 0; ///< 0-15
    int note = 0;    ///< the base note
    int range = 0;   ///< semitones from the board's middle to either end
};

/// Who plays a note: a mouse button (id: the button) or a touch point (id: the point's).
struct Gesture {
    enum class Source { Pointer, Touch };
    Source source = Source::Pointer;
    int id = 0;

    static Gesture Pointer(int button) { return {Source::Pointer, button}; }
    static Gesture Touch(int point) { return {Source::Touch, point}; }
    friend bool operator==(const Gesture&, const Gesture&) = default;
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

/// What a position plays, as sent: the position kept within the board, the bend
/// (-8192..8191), the pitch that the status line names and the loudness (0-127).
struct Played {
    int x = 0;
    int y = 0;
    int bend = 0;
    double pitch = 0;
    int loudness = 0;
};

class Instrument {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Sends through midi, which must outlive the instrument. clock gives the time of each
    /// gesture and must be callable.
    Instrument(TMidiOut& midi, StartOptions options, Clock clock = &std::chrono::steady_clock::now);

    /// The options as the menu leaves them. Leaving a loudness target first sets its
    /// controller to its resting value on every channel in use. MPE is turned on or off by the
    /// next BeginSettings.
    void SetOptions(const StartOptions& options);
    const StartOptions& Options() const { return FOptions; }
    /// The mode the settings last went out in: an MPE lower zone, or one channel.
    bool Mpe() const { return FMpe; }

    // The settings sequence.
    /// Before the settings sequence goes out for settings: ends the notes that the new
    /// settings would leave sounding on other channels, closes the MPE zone when MPE was turned
    /// off and configures it while MPE is on. Every note is forgotten: the settings end them.
    void BeginSettings(const PlaySettings& settings);
    /// The channels in use, which the settings sequence goes to, in order: the channel, or
    /// every channel of the MPE zone (the manager first).
    std::vector<int> ChannelsInUse() const;

    // Gestures. Without MPE the board plays one note on the channel, whoever plays it.
    /// A gesture that starts a note. In MPE it takes the member channel left free longest;
    /// when all are busy, the oldest note ends and gives its channel up. A note that the
    /// gesture still had (a release never reported) ends first.
    void Start(Gesture gesture);
    /// The gesture at point: the bend of its position (snapped, then rounded) and its loudness
    /// go to the target on the gesture's channel. Empty, with nothing sent, in MPE for a
    /// gesture without a note, and for a board without area. With a fixed bend range, a
    /// sounding note whose pitch lies beyond its key's reach is struck again on the key
    /// nearest to it: without MPE the note-off, the bend, the loudness and the new note-on; in
    /// MPE the new note on a free member channel with its bend and loudness first, then the old
    /// note's note-off (on its own channel as without MPE when no member channel is free).
    std::optional<Played> Move(Gesture gesture, BoardPoint point, BoardSize board);
    /// The note-on of a started gesture, at velocity 127, or at the last loudness (at least
    /// 1) when the loudness goes to the velocity.
    void NoteOn(Gesture gesture);
    /// Without MPE: the note-off of the channel's key (the base note, or the key the note was
    /// last struck on with a fixed bend range), sounding or not. In MPE: the gesture's own
    /// note-off, if it has a note.
    void Release(Gesture gesture);
    /// The mouse gestures that a move of the pointer plays: without MPE the board's one note;
    /// in MPE the note of each button held, the oldest first.
    std::vector<Gesture> MovingPointers() const;
    /// Whether the status line follows this gesture: its note is the newest (always without
    /// MPE).
    bool Newest(Gesture gesture) const;
    /// MPE: a mouse button, or any gesture, still holds a note. Always false without MPE.
    bool PointerNotesHeld() const;
    bool NotesHeld() const { return !FMpeNotes.empty(); }

    // Rounding while the pointer stands still.
    /// Whether a held note's rounding has not settled: Tick is wanted every 5 ms or so. Never
    /// while rounding is off.
    bool TickWanted() const;
    /// Advances the rounding of every held note that has not settled to the clock's time
    /// and sends the bends that changed. What the newest note now plays, when its bend went
    /// out; else empty.
    std::optional<Played> Tick();

    // The output's state.
    /// The pitch-bend range that the settings send (RPN 0): the fixed bend range when chosen,
    /// else the settings' range.
    int SentBendRange() const;
    /// The messages that bring a receiver that heard nothing to the output's state: the MPE
    /// zone, and each channel in use's program, bend range, bend and loudness.
    std::vector<TMidiShortMsg> SetupMessages() const;
    /// A device has opened on the current port: no peer of it has heard the state yet.
    void DeviceOpened() { FPeerConnections = 0; }
    /// Sends the state to the output when a peer has connected to it since the last look.
    void GreetNewPeers();

private:
    /// What a note's moves and ticks go on from.
    struct NoteRounding {
        Rounding rounding;
        Played last;
    };
    struct MpeNote {
        Gesture gesture;
        int channel;
        int note; ///< the key it is on
        bool sounding = false;
        NoteRounding round;
    };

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
    /// Sends played on a note whose key is key: its bend, with its loudness when loudness;
    /// struck again on next when that differs from the key of a sounding note (Restrike).
    void SendPlaced(int& channel, int& key, bool sounding, int next, const Played& played,
                    bool loudness);
    /// Strikes the note on key again, as Move says; channel and key become the new note's.
    void Restrike(int& channel, int& key, int next, const Played& played);
    /// A note's rounding as the options choose it.
    NoteRounding NewRounding() const;
    /// Advances round to now and sends its bend on the note at channel and key when it changed
    /// (struck again as Move says when it went beyond the key's reach); true when sent.
    bool TickNote(NoteRounding& round, int& channel, int& key, bool sounding, Rounding::Time now);
    std::vector<MpeNote>::iterator FindNote(Gesture gesture);
    std::vector<MpeNote>::const_iterator FindNote(Gesture gesture) const;
    void EndNote(Gesture gesture);

    TMidiOut& FMidi;
    StartOptions FOptions;
    Clock FClock;
    /// What the snap aims at, as the options say.
    std::unique_ptr<PitchTargets> FTargets;
    /// The fixed bend range, when chosen.
    std::optional<FixedBendRange> FBendRange;
    PlaySettings FSettings;
    bool FMpe = false;
    /// Without MPE: the channel of the notes that presses started, until the last of them is
    /// released or the settings end them; -1 for none. The buttons whose note still sounds.
    int FSoundingCh = -1;
    std::set<int> FNoteButtons;
    /// Without MPE: the key of the channel's note; the base note but with a fixed bend range.
    int FKey = 0;
    /// Without MPE: the rounding of the board's one note, from a press until the last release
    /// (moves without a press do not round).
    NoteRounding FRound;
    /// The loudness of the last position played: the velocity of a note-on.
    int FPressLoudness = 0;
    /// MPE: the notes sounding, the oldest first, and their member channels.
    std::vector<MpeNote> FMpeNotes;
    MpeChannels FMpeChannels;
    /// The last loudness message sent on each channel, if any.
    std::array<std::optional<TMidiShortMsg>, 16> FLastLoudness{};
    /// The peer connections of the open device that have had the state.
    std::uint32_t FPeerConnections = 0;
};

} // namespace aerolyre
