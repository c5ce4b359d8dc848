#pragma once

/// Handles every event pending on the GUI thread, as a long MIDI message's wait needs.
void ProcessMessages();
