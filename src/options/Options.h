// What a run starts with beyond the window's layout: how the instrument plays, and what the
// program and the window add to it. Every choice starts off (or at the layout's value), so a
// run without options plays exactly as the window alone does. The same choices are offered on
// the command line, in the window's Options menu (or its settings row) and in the settings
// file.
#pragma once

#include "play/PlayOptions.h"
#include "play/SettingsLimits.h"

#include <string>

namespace aerolyre {

struct StartOptions : PlayOptions {
    /// Text that the chosen output device's name contains (ignoring case); empty: the
    /// default port, as the layout has it.
    std::string port;
    /// Print the MIDI outputs and end.
    bool listPorts = false;
    /// The built-in synth's SoundFont file; empty: the best one at the standard places.
    std::string soundFont;
    /// Note names on the semitone lines at the top of the board.
    bool labels = false;
    /// The computer's keys play notes while the board has the keyboard focus, which it has at
    /// the start and after a click on it.
    bool keys = false;
    /// The file that records everything played, from start to exit; empty: no such file.
    std::string record;
    /// The take records: from the start with a record file, and as the menu's Record says.
    bool recording = false;
    /// The settings row's boxes, each within its limits (play/SettingsLimits.h); the window
    /// keeps the note within the range's bounds.
    int note = NoteLimits.initial;
    int voice = VoiceLimits.initial;
    int range = RangeLimits.initial;
    int channel = ChannelLimits.initial;
    /// Draw unticked: playing leaves no trail.
    bool noDraw = false;
    /// No settings file is read or written.
    bool noSettings = false;
    /// Text that the MIDI source's name contains (ignoring case), which Aerolyre's input port
    /// connects to; empty: no MIDI input, and no input port.
    std::string midiIn;
};

} // namespace aerolyre
