// What the settings file keeps while the window plays: its own values, and what the player
// changes in the window. A value given on the command line (or by --preset) holds for its run
// only: the file keeps its value until the player changes that setting in the window. Plain
// C++: no Qt.
#pragma once

#include "options/OptionTable.h"

#include <optional>
#include <string>

namespace aerolyre {

class RememberedSettings {
public:
    /// kept: the options as the settings file holds them (the defaults without one). rows must
    /// outlive this.
    RememberedSettings(const std::vector<OptionRow>& rows, StartOptions kept);

    /// Follows the window: now is how it is, chosen the option the player chose (PortOption
    /// for a device, a row's name from the Options menu, PresetOption for a preset, which
    /// counts as choosing every setting but the port; empty for a box of the settings row or
    /// Draw). A setting whose value in now differs from the call before, or that was chosen,
    /// is kept as now has it; so is the other of two that would go against each other. The
    /// first call tells how the window starts and keeps nothing. Returns whether Kept changed.
    bool Follow(const StartOptions& now, const std::string& chosen);

    const StartOptions& Kept() const { return FKept; }

private:
    const std::vector<OptionRow>& FRows;
    StartOptions FKept;
    std::optional<StartOptions> FLast;
};

} // namespace aerolyre
