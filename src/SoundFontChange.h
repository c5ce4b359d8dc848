// The SoundFont of a change in the Options menu, told to the built-in synth before anything
// else follows the change: a SoundFont that the synth refuses leaves the one in use.
#pragma once

#include "devices/SoundFontSetting.h"
#include "options/OptionTable.h"

namespace aerolyre {

/// Tells synth the SoundFont of chosen when the change of row sets one (Synth), or a preset
/// (Settings) names another than before. True when it was told: the built-in synth opens with
/// it from then on. Throws std::logic_error when synth is nullptr and a SoundFont is to be
/// told, and what synth throws.
bool TellSoundFont(SoundFontSetting* synth, const OptionRow& row, const StartOptions& chosen,
                   const StartOptions& before);

} // namespace aerolyre
