// What a run starts with beyond the window's layout: every choice starts off (or at the
// layout's value), so a run without options plays exactly as the window alone does. The
// same choices are offered on the command line and in the window's Options menu.
#pragma once

#include "base/Loudness.h"
#include "base/Scale.h"
#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"

#include <optional>
#include <string>

namespace aerolyre {

/// The bounds of a fixed bend range, in semitones.
inline constexpr int LowestBendRange = 1;
inline constexpr int HighestBendRange = 96;

struct StartOptions {
    /// Text that the chosen output device's name contains (ignoring case); empty: the
    /// default port, as the layout has it.
    std::string port;
    /// Print the MIDI outputs and end.
    bool listPorts = false;
    /// The built-in synth's SoundFont file; empty: the best one at the standard places.
    std::string soundFont;
    /// Note names on the semitone lines at the top of the board.
    bool labels = false;
    /// The scale whose notes the board shows; C chromatic shows every semitone alike.
    Scale scale;
    /// Pitch snap towards the scale's nearest note (the tuning's nearest degree with a
    /// tuning), 0 (off) to 100.
    int snapPercent = 0;
    /// A tuning whose degrees the board shows and the snap aims at; empty: twelve-tone equal,
    /// the semitones.
    std::optional<Tuning> tuning;
    /// Where the tuning's degree 0 and its reference frequency lie; empty: degree 0 on MIDI
    /// note 60. Only with a tuning.
    std::optional<KeyboardMapping> keyboardMapping;
    /// A held note rounds to the nearest note of the scale (degree of the tuning) in this time
    /// constant, in milliseconds: 0 (off) or 1 to 2000.
    int roundMs = 0;
    /// Each note starts exactly on the nearest note of the scale (degree of the tuning).
    bool roundInitial = false;
    /// Where the vertical position's loudness goes.
    LoudnessTarget loudness = LoudnessTarget::Cc11;
    /// With a tablet's pen, its pressure sets the loudness in the place of the position.
    bool penPressure = false;
    /// MPE: an MPE lower zone, each note on a member channel of its own, touch polyphonic.
    bool mpe = false;
    /// The pitch-bend range sent (RPN 0), 1-96 semitones, for synths that keep a range of
    /// their own: a note bends at most this less 0.25 semitone from its key, and further is
    /// struck again on the key nearest to its pitch. 0 (off): half the Range box's value, and
    /// a note keeps its key.
    int bendRange = 0;
    /// The file that records everything played, from start to exit; empty: no such file.
    std::string record;
    /// The take records: from the start with a record file, and as the menu's Record says.
    bool recording = false;
};

} // namespace aerolyre
