// One place for the messages of the sound and MIDI libraries (FluidSynth, ALSA lib, JACK,
// RtMidi): each distinct message goes to stderr once, so a failing device never floods the
// terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace PlatformLog {

/// Writes "aerolyre: <source>: <text>" to stderr unless the same line was written before.
/// Thread-safe; trailing line breaks of text are dropped.
void Write(std::string_view source, std::string_view text);

/// The distinct lines written so far, oldest first (without the "aerolyre: " prefix).
std::vector<std::string> Lines();

/// True when a line containing part has been written.
bool Contains(std::string_view part);

} // namespace PlatformLog
