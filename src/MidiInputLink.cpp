#include "MidiInputLink.h"

#include "ui/OptionsButton.h"

#include <exception>

namespace aerolyre {

void MidiInputLink::Connect(StartOptions& options, OptionsButton& menu) {
    try {
        FInput->Choose(options.midiIn);
    } catch (...) {
        options.midiIn.clear();
        menu.SetOptions(options);
        throw;
    }
}

void MidiInputLink::ConnectThen(StartOptions& options, OptionsButton& menu,
                                const std::function<void()>& next) {
    std::exception_ptr failure;
    try {
        Connect(options, menu);
    } catch (...) {
        failure = std::current_exception();
    }
    next();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void MidiInputLink::Follow(const OptionRow& row, StartOptions& options, OptionsButton& menu) {
    if ((row.effects & (MidiInput | Settings)) != 0) {
        Connect(options, menu);
    }
}

} // namespace aerolyre
