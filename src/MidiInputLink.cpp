/*
 * Hands the options' MIDI source to the input and undoes the choice on failure.
 */
#include "MidiInputLink.h"

#include "ui/OptionsButton.h"

namespace aerolyre {

void MidiInputLink::Connect(StartOptions& options, OptionsButton& menu) {
    try {
        FInput->Choose(options.midiIn);
    } catch (...) {
        options.midiIn.clear();
        // The name is cleared first, so the menu receives the emptied source.
        menu.SetOptions(options);
        throw;
    }
}

void MidiInputLink::Follow(const OptionRow& row, StartOptions& options, OptionsButton& menu) {
    if ((row.effects & (MidiInput | Settings)) != 0) {
        Connect(options, menu);
    }
}

} // namespace aerolyre
