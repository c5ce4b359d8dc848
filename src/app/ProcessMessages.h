#pragma once

namespace aerolyre {

/// Handles every event pending on the GUI thread, as a long MIDI message's wait needs.
void ProcessMessages();

} // namespace aerolyre
