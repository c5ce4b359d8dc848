/*
 * Decides from the row's effect bits whether the synth must be told a SoundFont, and passes it on
 * if so.
 */
#include "SoundFontChange.h"

#include <stdexcept>

namespace aerolyre {

bool TellSoundFont(SoundFontSetting* synth, const OptionRow& row, const StartOptions& chosen,
                   const StartOptions& before) {
    // A Synth row counts even when the SoundFont is unchanged, a Settings row only when it
    // differs.
    const bool changes = (row.effects & Synth) != 0 ||
                         ((row.effects & Settings) != 0 && chosen.soundFont != before.soundFont);
    if (!changes) {
        return false;
    }
    if (synth == nullptr) {
        throw std::logic_error("No synth takes the SoundFont");
    }
    synth->SetSoundFont(chosen.soundFont);
    return true;
}

} // namespace aerolyre
