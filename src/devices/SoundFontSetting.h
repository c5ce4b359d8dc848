// The built-in synth's SoundFont, as the window's Options menu sets it.
#pragma once

#include <string>

namespace aerolyre {

class SoundFontSetting {
public:
    virtual ~SoundFontSetting() = default;
    /// The SoundFont that the built-in synth opens with from its next open on; empty: the
    /// best one at the standard places. The file is not checked here.
    virtual void SetSoundFont(std::string file) = 0;
};

} // namespace aerolyre
