// The window's dialogs about the take: Save MIDI File and its confirmation, and the question
// that closing the window asks about a take never saved.
#pragma once

#include "take/TakeControl.h"

namespace aerolyre {

class TakeDialogs {
public:
    /// take may be nullptr: there is no take, and nothing to save or ask.
    explicit TakeDialogs(TakeControl* take) : FTake(take) {}

    /// Saves the take so far as Aerolyre_yyyymmdd_hhmmss.mid in the current directory, then
    /// confirms it; throws std::runtime_error with the reason when it cannot.
    void SaveMidiFile();
    /// Whether the window may close: with a take from the menu never saved, asks Save (as
    /// Save MIDI File does; a failure throws and the window stays), Discard or Cancel.
    bool MayClose();

private:
    TakeControl* FTake;
};

} // namespace aerolyre
