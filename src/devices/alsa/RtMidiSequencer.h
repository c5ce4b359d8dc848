// What the ALSA output ports and the ALSA input share: RtMidi's objects on the ALSA sequencer,
// as client "Aerolyre", with RtMidi's messages in the platform log.
#pragma once

#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>
#include <vector>

namespace aerolyre {

/// The platform log's name for what comes from RtMidi.
inline constexpr const char* RtMidiLogSource = "RtMidi";
/// The sequencer client's name.
inline constexpr const char* AlsaClientName = "Aerolyre";

/// Writes RtMidi's error text to the platform log (an RtMidi error callback).
void LogRtMidiError(RtMidiError::Type type, const std::string& text, void* data);

/// An RtMidi output or input on the ALSA sequencer; nullptr on a machine without one (the
/// reason, when there is one beyond the missing device, goes to the platform log).
std::unique_ptr<RtMidiOut> OpenSequencerOut();
std::unique_ptr<RtMidiIn> OpenSequencerIn();

/// RtMidi's names of the ports that midi can connect to, in its order.
std::vector<std::string> SequencerPortNames(RtMidi& midi);

} // namespace aerolyre
