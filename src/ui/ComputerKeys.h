// The computer's keyboard as a musical keyboard, by the keys' places as a US layout labels them:
// A W S E D F T G Y H U J K O L P ; are keys a semitone apart upwards from the C of the base
// note's octave, Z and X move that an octave down and up, Space is the sustain pedal. A key
// that goes up ends the note it started, whatever the octave is by then. For players who cannot
// drag, Left and Right glide the newest key's note while held (Shift: finely), Up and Down step
// its loudness, and Home takes it back to its key's pitch.
#pragma once

#include "play/Instrument.h"

#include <map>
#include <optional>
#include <set>

namespace aerolyre {

class ComputerKeys {
public:
    /// What a stroke does.
    struct Action {
        /// None: no key of the keyboard's; Taken: one, that plays nothing (a repeat, or an
        /// octave moved). Glide: Left or Right went down (key -1 or 1; fine with Shift) or up
        /// (key 0); Loudness: Up or Down, key steps (1 or -1); Centre: Home.
        enum class Kind {
            None,
            Taken,
            NoteDown,
            NoteUp,
            PedalDown,
            PedalUp,
            Glide,
            Loudness,
            Centre
        };
        Kind kind = Kind::None;
        int key = 0; ///< the MIDI key of NoteDown and NoteUp, 0-127; see Kind for the others
        bool fine = false;
    };

    /// The velocity of a computer key's note.
    static constexpr int Velocity = 100;

    /// A key goes down or up: scanCode is the keyboard's own code of the key (X's and
    /// Wayland's XKB keycodes, 0 when unknown), qtKey Qt's key for it (with Shift's modifier
    /// bit when Shift is down, as QKeyCombination makes it), used when the code is unknown and
    /// for the arrows and Home. A repeat of a key held plays nothing: one that autoRepeat marks,
    /// and a second press of a key without its release between (XKB's detectable repeats). note is
    /// the base note: the keys start at 12 x floor(note / 12), moved by the octaves chosen; a key
    /// beyond MIDI's 0-127 plays nothing.
    Action Take(bool down, int scanCode, int qtKey, bool autoRepeat, int note);
    /// Plays a stroke on core as Take says: a key's note starts or ends, the pedal moves.
    /// Whether the key was the keyboard's, and what a note that started plays.
    struct Played {
        bool taken = false;
        std::optional<aerolyre::Played> played;
    };
    Played Play(Instrument& core, bool down, int scanCode, int qtKey, bool autoRepeat, int note);
    /// Every key's note ends (the keys went up where the board does not hear them).
    void EndAll(Instrument& core);

private:
    int FOctave = 0;
    /// The keys held, by their code, and the MIDI key each started.
    std::map<int, int> FHeld;
    /// Every key down, by its code, whatever it does.
    std::set<int> FDown;
};

} // namespace aerolyre
