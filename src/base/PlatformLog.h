// One place for the messages of the sound and MIDI libraries (FluidSynth, ALSA lib, JACK,
// RtMidi): each distinct message goes to stderr once, so a failing device never floods the
// terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

namespace PlatformLog {

/// Writes "aerolyre: <source>: <text>" to stderr unless the same line was written before.
/// Thread-safe; trailing line breaks of text are dropped.
void Write(std::string_view source, std::string_view text);

/// The distinct lines written so far, oldest first (without the "aerolyre: " prefix).
std::vector<std::string> Lines();

/// True when a line containing part has been written.
bool Contains(std::string_view part);

/// While alive, Write calls from this thread are kept here instead of being written, so that
/// a caller trying things that may fail (audio drivers, a JACK server) reports the outcome
/// itself: in one line, or not at all when the failure is expected. Nests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// The captured lines ("<source>: <text>"), oldest first.
    const std::vector<std::string>& Lines() const { return FLines; }
    /// The text of the newest captured line from source, or empty.
    std::string Last(std::string_view source) const;
    /// The text of the oldest captured line from source, or empty.
    std::string First(std::string_view source) const;
    /// Writes the captured lines after all (to the enclosing capture, if any).
    void Replay() const;

private:
    friend void Write(std::string_view source, std::string_view text);
    std::vector<std::string> FLines;
    Capture* FOuter;
};

} // namespace PlatformLog

} // namespace aerolyre
