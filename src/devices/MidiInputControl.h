// The MIDI input as the window sees it: the sources it offers, the one connected, and the
// receiver of what a keyboard plays.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace aerolyre {

class MidiInputReceiver {
public:
    virtual ~MidiInputReceiver() = default;

    /// One complete channel message from the source connected (note-off, note-on, poly
    /// pressure, control change, program change, channel pressure or pitch bend: 2 or 3
    /// bytes), on the GUI thread, in the order they came.
    virtual void MidiIn(std::span<const std::uint8_t> message) = 0;
};

class MidiInputControl {
public:
    virtual ~MidiInputControl() = default;

    /// The MIDI sources there are now (readable ports of every backend), by full name.
    virtual std::vector<std::string> Sources() = 0;
    /// Connects the source named text, else the first whose name contains text ignoring case
    /// (FindSourceName), closing the source connected before; an empty text closes the input.
    /// On failure (no source's name contains text, it cannot be opened) the input is closed
    /// and std::runtime_error says why.
    virtual void Choose(const std::string& text) = 0;
    /// Where the messages go from now on; nullptr: nowhere. Messages that arrived before and
    /// were not yet delivered go to the new receiver.
    virtual void SetReceiver(MidiInputReceiver* receiver) = 0;
};

/// The input where there is none (a window without the program): no sources; choosing one
/// fails, choosing none does nothing.
class NoMidiInput final : public MidiInputControl {
public:
    std::vector<std::string> Sources() override { return {}; }
    void Choose(const std::string& text) override {
        if (!text.empty()) {
            throw std::logic_error("No MIDI input to connect " + text + " to");
        }
    }
    void SetReceiver(MidiInputReceiver*) override {}
};

} // namespace aerolyre
