// JACK MIDI input ports of a running JACK server as output devices. Each open device is a
// JACK client named "Aerolyre" with one MIDI output port connected to the chosen port.
// libjack is used directly: messages pass through a lock-free ring to the client's process
// callback, a full ring or a stopped server is reported at once, and nothing waits on the
// server for more than a moment.
#pragma once

#include "platform/MidiOutDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace JackMidiPorts {

inline constexpr const char* ClientName = "Aerolyre";

/// Keeps libjack from starting a server by itself (that stalls for seconds) and routes its
/// messages to the platform log. Idempotent; every other function here calls it.
void PrepareLibrary();

/// Full names ("client:port") of the MIDI input ports of the running server; empty when no
/// server runs.
std::vector<std::string> List();

/// Opens the device that sends to port. MIDIERR_NODEVICE when no server runs or the port
/// is gone.
MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device);

/// The running server's sample rate, 0 when no server runs.
std::uint32_t ServerSampleRate();

} // namespace JackMidiPorts
