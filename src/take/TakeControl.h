// What the window asks of the take: Record on and off, Save MIDI File, and, when the user
// closes it, whether something played was never saved. The program's take recorder does it.
#pragma once

#include "midi/MidiOut.h"

#include <cstdint>
#include <span>
#include <string>

namespace aerolyre {

class TakeControl {
public:
    /// Why the take cannot be written (empty while it can), and how many such failures there
    /// have been, so that each new one is shown.
    struct WriteFailure {
        std::uint64_t count = 0;
        std::string text;
    };

    virtual ~TakeControl() = default;

    /// On: records, resuming a paused take or starting one; outputState (the messages that
    /// bring a receiver that heard nothing to the output's state) is recorded first. Off:
    /// pauses the take.
    virtual void SetRecording(bool on, std::span<const TMidiShortMsg> outputState) = 0;
    /// Writes the take so far to file; throws std::runtime_error with the reason when it
    /// cannot, or when there is no take.
    virtual void SaveTake(const std::string& file) = 0;
    /// A take from the menu holds something played that was never saved.
    virtual bool Unsaved() const = 0;
    /// Ends a take from the menu without keeping it.
    virtual void Discard() = 0;
    /// Asked a few times a second.
    virtual WriteFailure Failure() const = 0;
};

} // namespace aerolyre
