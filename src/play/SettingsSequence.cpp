/*
 * Builds the list of MIDI messages that brings a receiver to the given state; it sends nothing
 * itself. What the settings leave behind is ended first, then the MPE zone is configured, then
 * each channel is set up in turn. The receiver kind decides whether notes are ended or, for a new
 * one, parameter numbers are closed and the loudness is added.
 */
#include "play/SettingsSequence.h"

#include "midi/MidiVocabulary.h"
#include "play/MpeChannels.h"

namespace aerolyre {

namespace {

constexpr std::uint8_t RpnNull = 127;

TMidiShortMsg Cc(int channel, std::uint8_t controller, int value) {
    return {midi::StatusOf(midi::ControlChange, channel), controller,
            static_cast<std::uint8_t>(value), 0};
}

// The parameter number has to be selected before the data entry, which applies to whichever
// parameter is selected at that moment. Only the coarse data byte is sent, so value is a whole
// number.
void AppendRpn(std::vector<TMidiShortMsg>& out, int channel, std::uint8_t msb, std::uint8_t lsb,
               int value, Receiver receiver) {
    out.push_back(Cc(channel, midi::CcRpnMsb, msb));
    out.push_back(Cc(channel, midi::CcRpnLsb, lsb));
    out.push_back(Cc(channel, midi::CcDataEntryMsb, value));
    if (receiver == Receiver::New) {
        out.push_back(Cc(channel, midi::CcRpnMsb, RpnNull));
        out.push_back(Cc(channel, midi::CcRpnLsb, RpnNull));
    }
}

void AppendZone(std::vector<TMidiShortMsg>& out, int members, Receiver receiver) {
    AppendRpn(out, MpeManagerChannel, MpeConfigurationRpnMsb, MpeConfigurationRpnLsb, members,
              receiver);
}

} // namespace

std::vector<TMidiShortMsg> SettingsSequence(const OutputState& state, Receiver receiver) {
    std::vector<TMidiShortMsg> out;
    if (receiver == Receiver::InUse) {
        for (const int channel : state.channelsLeft) {
            out.push_back(Cc(channel, midi::CcAllNotesOff, 0));
        }
        // A member count of 0 closes the old zone; a new zone, if there is one, is configured
        // after it, so the close cannot undo it.
        if (state.zoneClosed) {
            AppendZone(out, 0, receiver);
        }
    }
    if (state.mpeMembers) {
        AppendZone(out, *state.mpeMembers, receiver);
    }
    for (const ChannelState& channel : state.channels) {
        if (receiver == Receiver::InUse) {
            out.push_back(Cc(channel.channel, midi::CcAllNotesOff, 0));
        }
        out.push_back({midi::StatusOf(midi::ProgramChange, channel.channel),
                       static_cast<std::uint8_t>(channel.program), 0, 0});
        AppendRpn(out, channel.channel, midi::RpnPitchBendSensitivityMsb,
                  midi::RpnPitchBendSensitivityLsb, channel.bendRange, receiver);
        // The signed bend becomes an unsigned 14-bit value, sent low seven bits first: bend 0 is
        // 8192, sent as 0 and 64.
        const int bend = channel.bend + midi::BendCentre;
        out.push_back({midi::StatusOf(midi::PitchBend, channel.channel),
                       static_cast<std::uint8_t>(bend & 0x7F),
                       static_cast<std::uint8_t>((bend >> 7) & 0x7F), 0});
        if (receiver == Receiver::New && channel.loudness) {
            out.push_back(*channel.loudness);
        }
    }
    return out;
}

} // namespace aerolyre
