// ALSA sequencer ports as output devices, through RtMidi. A machine without an ALSA
// sequencer simply has no such ports.
#pragma once

#include "platform/MidiOutDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace AlsaMidiPorts {

/// Routes the ALSA library's error messages (from any user of libasound in the process) to
/// the platform log. Idempotent; every other function here calls it.
void RouteLibraryMessages();

/// RtMidi's names of the writable ALSA sequencer ports; empty without a sequencer.
std::vector<std::string> List();

/// Opens the device that sends to port. MIDIERR_NODEVICE when the port is gone or the
/// sequencer cannot be opened.
MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device);

} // namespace AlsaMidiPorts
