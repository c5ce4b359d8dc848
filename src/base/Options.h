// What a run starts with beyond the window's layout: every choice starts off (or at the
// layout's value), so a run without options plays exactly as the window alone does. The
// same choices are offered on the command line and in the window's Options menu.
#pragma once

#include "base/Loudness.h"
#include "base/Scale.h"

#include <string>

namespace aerolyre {

/// The name under which the default device (the built-in synth) is offered.
inline constexpr const char* DefaultPortName = "Default Midi Port";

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
    /// Pitch snap towards the scale's nearest note, 0 (off) to 100.
    int snapPercent = 0;
    /// A held note rounds to the nearest note of the scale in this time constant, in
    /// milliseconds: 0 (off) or 1 to 2000.
    int roundMs = 0;
    /// Each note starts exactly on the nearest note of the scale.
    bool roundInitial = false;
    /// Where the vertical position's loudness goes.
    LoudnessTarget loudness = LoudnessTarget::Cc11;
    /// With a tablet's pen, its pressure sets the loudness in the place of the position.
    bool penPressure = false;
    /// MPE: an MPE lower zone, each note on a member channel of its own, touch polyphonic.
    bool mpe = false;
    /// The file that records everything played, from start to exit; empty: no such file.
    std::string record;
    /// The take records: from the start with a record file, and as the menu's Record says.
    bool recording = false;
};

} // namespace aerolyre
