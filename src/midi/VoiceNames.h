// The 128 voice names of the Voice box, in the order of the General MIDI sound set, by program
// number (0-127). Their wording is the window's own and differs from the standard's in places.
#pragma once

#include <array>

namespace aerolyre {

extern const std::array<const char*, 128> VoiceNames;

} // namespace aerolyre
