/*
 * Follows the parameter selection on the manager channel across messages and reports a member
 * count when data entry arrives for the zone configuration. The two selection halves are the only
 * state, so messages must come in playing order.
 */
#include "devices/synth/SynthMpeZone.h"

#include "midi/MidiVocabulary.h"

#include <algorithm>

namespace aerolyre {

namespace {

// Channels count from 0 here, so this is channel 1.
constexpr int ManagerChannel = 0;
constexpr int ConfigurationMsb = 0;
constexpr int ConfigurationLsb = 6;
constexpr int NullParameter = 127;

} // namespace

std::optional<int> SynthMpeZone::Configures(std::span<const std::uint8_t> message) {
    const midi::ShortMessageView view = midi::ShortMessageView::FromBytes(message);
    if (message.size() == 1 && view.status == midi::SystemReset) {
        // As FluidSynth's reset does.
        FRpnMsb = FRpnLsb = NullParameter;
        return std::nullopt;
    }
    if (message.size() != 3 || view.MessageKind() != midi::ControlChange ||
        view.Channel() != ManagerChannel) {
        return std::nullopt;
    }
    switch (view.data1) {
    case midi::CcRpnMsb:
        FRpnMsb = view.data2;
        break;
    case midi::CcRpnLsb:
        FRpnLsb = view.data2;
        break;
    case midi::CcNrpnMsb:
    case midi::CcNrpnLsb:
    case midi::CcResetAllControllers:
        // Data entry goes to the NRPN now, or (RP-015's reset) nowhere.
        FRpnMsb = FRpnLsb = NullParameter;
        break;
    case midi::CcDataEntryMsb:
        if (FRpnMsb == ConfigurationMsb && FRpnLsb == ConfigurationLsb) {
            // The selection is left as it is. A data entry of 20 returns 15.
            return std::min<int>(view.data2, MaxMembers);
        }
        return std::nullopt;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace aerolyre
