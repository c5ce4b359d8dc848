// The settings row as options hold it: the Note, Voice, Range and CH boxes with their limits
// from the core, Draw, and the device list. Values shown from options run no handler; the base
// note is kept within the range's bounds as the window's handlers keep it.
#pragma once

#include "options/Options.h"

#include <string>

class QCheckBox;
class QComboBox;

namespace aerolyre {

class SpinEdit;
class StatusBar;

class SettingsRow {
public:
    /// The window's controls, which must outlive the row. Sets the boxes' limits and steps
    /// (play/SettingsLimits.h).
    SettingsRow(SpinEdit& note, SpinEdit& voice, SpinEdit& range, SpinEdit& channel,
                QCheckBox& draw, QComboBox& devices, StatusBar& status);

    /// Shows the note, voice, range and channel of options in the boxes, and Draw, keeping the
    /// note within the range's bounds. No handler runs.
    void Show(const StartOptions& options);
    /// Selects the first device whose name contains port, ignoring case (empty: the default
    /// port), unless the one selected is named so. A port that no device's name contains
    /// selects the default port, and the status line and stderr say so. No handler runs.
    /// Returns whether the selection changed.
    bool ShowPort(const std::string& port);
    /// The boxes, Draw and the device into options; the range even, as it plays.
    void Read(StartOptions& options) const;

    /// True while the channel, voice and range boxes hold values within their limits.
    bool WithinLimits() const;
    /// Half the range box's value, read afresh.
    int HalfRange() const;
    /// The two corrections that keep the base note within the range's bounds; each goes
    /// through the note box, whose change handler runs.
    void KeepNoteInBounds();

private:
    SpinEdit& FNote;
    SpinEdit& FVoice;
    SpinEdit& FRange;
    SpinEdit& FChannel;
    QCheckBox& FDraw;
    QComboBox& FDevices;
    StatusBar& FStatus;
};

} // namespace aerolyre
