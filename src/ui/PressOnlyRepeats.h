// A held key's repeats as presses only. The X server repeats a held key as a release and a
// press; Qt tells them from a real release only when the press is already queued, which a busy
// machine can miss, and a key's note would then end and start again. With XKB's detectable
// auto-repeat the server sends no release until the key goes up.
#pragma once

#include <string>

namespace aerolyre {

/// Asks the X server to repeat held keys as presses only, for this program's connection. Empty
/// on success and where Qt does not run on X (nothing to do), else why the server refused.
std::string AskForPressOnlyRepeats();

} // namespace aerolyre
