// The backends of the system's MIDI ports, in the order their ports are listed.
#pragma once

#include "devices/MidiInputBackend.h"
#include "devices/MidiPortBackend.h"

#include <memory>
#include <vector>

namespace aerolyre {

/// One of each backend that is built in.
std::vector<std::unique_ptr<MidiPortBackend>> MakePortBackends();

/// One of each input backend that is built in: the sources of the MIDI input.
std::vector<std::unique_ptr<MidiInputBackend>> MakeInputBackends();

} // namespace aerolyre
