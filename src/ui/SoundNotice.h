// What the status line says while no note is held and the output cannot sound, or did not take
// every message lately, or the take cannot be written; the terminal hears each new notice once.
#pragma once

#include "midi/MidiOutService.h"

#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace aerolyre {

class StatusBar;

class SoundNotice {
public:
    /// Shows in status the notice of Update, when it differs from what it shows; a screen
    /// reader reads it as the status bar's name.
    void Show(StatusBar& status, MMRESULT state, const std::string& reason,
              const std::string& takeFailure);
    /// The status line was cleared: the notice shows again at the next Show.
    void Cleared() { FShown.clear(); }
    /// A take failure that is new (failures counts them) opens a window over parent that does
    /// not block playing.
    void ShowTakeFailure(std::uint64_t failures, const std::string& text, QWidget* parent);

    /// The notice for a device's state and its reason (see MidiOutService::GetDeviceState):
    /// "No sound: " and the reason without its final stop, starting lower-case; for
    /// MIDIERR_REFUSED (the device sounds, but refused messages lately) the reason as it
    /// stands; empty while the device can sound or is still getting ready. takeFailure, when
    /// not empty, comes first.
    /// A new notice goes to the terminal once; the same one again does not.
    QString Update(MMRESULT state, const std::string& reason, const std::string& takeFailure);

private:
    /// A screen reader hears a new notice: the status bar's name, and an alert.
    static void Announce(StatusBar& status, const QString& notice);

    QString FPrinted;
    QString FShown;
    std::uint64_t FFailuresShown = 0;
};

} // namespace aerolyre
