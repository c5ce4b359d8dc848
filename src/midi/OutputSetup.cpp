/*
 * Flattens an output state into the list of short messages that recreates it. Parameters without a
 * controller of their own go through a select, set and close sequence of controllers, which works
 * only in that order: a data entry acts on whichever parameter was selected last.
 */
#include "midi/OutputSetup.h"

#include "midi/MidiVocabulary.h"
#include "midi/MpeChannels.h"

namespace aerolyre {

namespace {

constexpr std::uint8_t RpnNull = 127;

TMidiShortMsg Cc(int channel, std::uint8_t controller, int value) {
    return {midi::StatusOf(midi::ControlChange, channel), controller,
            static_cast<std::uint8_t>(value), 0};
}

void AppendRpn(std::vector<TMidiShortMsg>& out, int channel, std::uint8_t msb, std::uint8_t lsb,
               int value) {
    out.push_back(Cc(channel, midi::CcRpnMsb, msb));
    out.push_back(Cc(channel, midi::CcRpnLsb, lsb));
    // Only the MSB is sent, so the value is a whole number: semitones for the bend range, members
    // for the MPE zone.
    out.push_back(Cc(channel, midi::CcDataEntryMsb, value));
    // The null parameter number, so that a later data entry changes nothing.
    out.push_back(Cc(channel, midi::CcRpnMsb, RpnNull));
    out.push_back(Cc(channel, midi::CcRpnLsb, RpnNull));
}

} // namespace

std::vector<TMidiShortMsg> SetupMessages(const OutputSetup& setup) {
    std::vector<TMidiShortMsg> out;
    if (setup.mpeMembers) {
        AppendRpn(out, MpeManagerChannel, MpeConfigurationRpnMsb, MpeConfigurationRpnLsb,
                  *setup.mpeMembers);
    }
    for (const ChannelSetup& channel : setup.channels) {
        out.push_back({midi::StatusOf(midi::ProgramChange, channel.channel),
                       static_cast<std::uint8_t>(channel.program), 0, 0});
        AppendRpn(out, channel.channel, midi::RpnPitchBendSensitivityMsb,
                  midi::RpnPitchBendSensitivityLsb, channel.bendRange);
        // Shifts the signed bend to 0-16383 and sends it low seven bits first: 0 becomes 8192,
        // bytes 0 and 64; -8192 gives 0 and 0; 8191 gives 127 and 127.
        const int bend = channel.bend + midi::BendCentre;
        out.push_back({midi::StatusOf(midi::PitchBend, channel.channel),
                       static_cast<std::uint8_t>(bend & 0x7F),
                       static_cast<std::uint8_t>((bend >> 7) & 0x7F), 0});
        if (channel.loudness) {
            out.push_back(*channel.loudness);
        }
    }
    return out;
}

} // namespace aerolyre
