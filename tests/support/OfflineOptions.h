// The system service with its built-in synth rendering offline, as the device tests use it.
#pragma once

#include "devices/SystemMidiOutService.h"

#include <string>

namespace aerolyre {

inline SystemMidiOutService::Options OfflineSynthOptions(std::string soundFont = {}) {
    SystemMidiOutService::Options options;
    options.offlineSynth = true;
    options.soundFont = std::move(soundFont);
    return options;
}

} // namespace aerolyre
