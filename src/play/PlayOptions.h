// The choices of how the instrument plays: the snap and its targets (a scale's notes or a
// tuning's degrees), rounding over time, the loudness target, MPE and a fixed bend range. Every
// choice starts off, so that the instrument plays as the window alone does. Plain C++: no Qt.
#pragma once

#include "base/Loudness.h"
#include "base/Scale.h"
#include "tuning/KeyboardMapping.h"
#include "tuning/Tuning.h"

#include <optional>

namespace aerolyre {

struct PlayOptions {
    /// The scale whose notes the snap aims at; C chromatic holds every semitone alike.
    Scale scale;
    /// Pitch snap towards the scale's nearest note (the tuning's nearest degree with a
    /// tuning), 0 (off) to HighestSnapPercent.
    int snapPercent = 0;
    /// A tuning whose degrees the snap aims at; empty: twelve-tone equal, the semitones.
    std::optional<Tuning> tuning;
    /// Where the tuning's degree 0 and its reference frequency lie; empty: degree 0 on MIDI
    /// note 60. Only with a tuning.
    std::optional<KeyboardMapping> keyboardMapping;
    /// A held note rounds to the nearest target in this time constant, in milliseconds: 0
    /// (off) or 1 to Rounding::HighestMs.
    int roundMs = 0;
    /// Each note starts exactly on the nearest target.
    bool roundInitial = false;
    /// Where the vertical position's loudness goes.
    LoudnessTarget loudness = LoudnessTarget::Cc11;
    /// With a tablet's pen, its pressure sets the loudness in the place of the position.
    bool penPressure = false;
    /// MPE: an MPE lower zone, each note on a member channel of its own.
    bool mpe = false;
    /// The pitch-bend range sent (RPN 0), FixedBendRange::Lowest to Highest semitones, for
    /// synths that keep a range of their own: a note bends at most this less 0.25 semitone
    /// from its key, and further is struck again on the key nearest to its pitch. 0 (off):
    /// the settings' range, and a note keeps its key.
    int bendRange = 0;
};

} // namespace aerolyre
