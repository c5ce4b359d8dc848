// The window's side of the MIDI input: the input that the program gives it (or none), the
// window as the receiver of its messages while the window's handlers are bound, and the source
// that the options name, connected at the start and as the Options menu chooses.
#pragma once

#include "devices/MidiInputControl.h"
#include "options/OptionTable.h"

namespace aerolyre {

class OptionsButton;

class MidiInputLink {
public:
    /// input may be nullptr: there is no MIDI input, and choosing a source fails. It must
    /// outlive the link.
    explicit MidiInputLink(MidiInputControl* input) : FInput(input != nullptr ? input : &FNone) {}
    MidiInputLink(const MidiInputLink&) = delete;
    MidiInputLink& operator=(const MidiInputLink&) = delete;

    /// The messages go to receiver from now on, until Detach.
    void Attach(MidiInputReceiver& receiver) { FInput->SetReceiver(&receiver); }
    void Detach() { FInput->SetReceiver(nullptr); }

    /// Connects the source that options name, or none. When that fails the input is off:
    /// options then name no source, menu shows them so, and the exception passes on.
    void Connect(StartOptions& options, OptionsButton& menu);
    /// Connects as Connect does when the change of row asks for it (MidiInput, or Settings: a
    /// preset).
    void Follow(const OptionRow& row, StartOptions& options, OptionsButton& menu);

private:
    NoMidiInput FNone;
    MidiInputControl* FInput;
};

} // namespace aerolyre
