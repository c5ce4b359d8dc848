// The MIDI vocabulary, named once: status kinds, system bytes, controller numbers, and a view
// that reads a short message back into its parts.
#pragma once

#include <cstdint>
#include <span>

namespace aerolyre::midi {

/// Kinds of channel message: the high four bits of the status byte; the low four are the
/// channel 0-15.
enum Kind : std::uint8_t {
    NoteOff = 0x80,
    NoteOn = 0x90,
    PolyPressure = 0xA0,
    ControlChange = 0xB0,
    ProgramChange = 0xC0,
    ChannelPressure = 0xD0,
    PitchBend = 0xE0,
};

/// System bytes.
inline constexpr std::uint8_t SysExStart = 0xF0;
inline constexpr std::uint8_t SysExEnd = 0xF7;
inline constexpr std::uint8_t SystemReset = 0xFF;

/// Controller numbers.
inline constexpr std::uint8_t CcDataEntryMsb = 6;
inline constexpr std::uint8_t CcVolume = 7;
inline constexpr std::uint8_t CcPan = 10;
inline constexpr std::uint8_t CcExpression = 11;
inline constexpr std::uint8_t CcDataEntryLsb = 38;
inline constexpr std::uint8_t CcBrightness = 74;
inline constexpr std::uint8_t CcNrpnLsb = 98;
inline constexpr std::uint8_t CcNrpnMsb = 99;
inline constexpr std::uint8_t CcRpnLsb = 100;
inline constexpr std::uint8_t CcRpnMsb = 101;
inline constexpr std::uint8_t CcAllSoundOff = 120;
inline constexpr std::uint8_t CcResetAllControllers = 121;
inline constexpr std::uint8_t CcAllNotesOff = 123;

/// Registered parameter 0/0: the pitch-bend sensitivity in semitones (MSB) and cents (LSB).
inline constexpr std::uint8_t RpnPitchBendSensitivityMsb = 0;
inline constexpr std::uint8_t RpnPitchBendSensitivityLsb = 0;

/// Channels per port, notes per channel, and the centre of the 14-bit pitch bend.
inline constexpr int ChannelCount = 16;
inline constexpr int NoteCount = 128;
inline constexpr int BendCentre = 8192;

/// One short message read back into its parts. Reading never fails; whether the bytes make
/// a valid message is for the caller to check.
struct ShortMessageView {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    /// From the packed form: status in bits 0-7, data 1 in 8-15, data 2 in 16-23.
    static constexpr ShortMessageView FromPacked(std::uint32_t msg) {
        return {static_cast<std::uint8_t>(msg & 0xFF), static_cast<std::uint8_t>((msg >> 8) & 0xFF),
                static_cast<std::uint8_t>((msg >> 16) & 0xFF)};
    }
    /// From up to three bytes; missing ones read as 0.
    static constexpr ShortMessageView FromBytes(std::span<const std::uint8_t> bytes) {
        return {bytes.size() > 0 ? bytes[0] : std::uint8_t{0},
                bytes.size() > 1 ? bytes[1] : std::uint8_t{0},
                bytes.size() > 2 ? bytes[2] : std::uint8_t{0}};
    }

    /// True for a note-on to a channel, note-off to a channel, and so on (80-EF).
    constexpr bool IsChannelMessage() const { return status >= 0x80 && status < 0xF0; }
    constexpr Kind MessageKind() const { return static_cast<Kind>(status & 0xF0); }
    constexpr int Channel() const { return status & 0x0F; }
    /// A note-on with a velocity: a note starts.
    constexpr bool StartsNote() const { return MessageKind() == NoteOn && data2 != 0; }
    /// A note-off, or a note-on with velocity 0: a note ends.
    constexpr bool EndsNote() const {
        return MessageKind() == NoteOff || (MessageKind() == NoteOn && data2 == 0);
    }
    /// All-sound-off or all-notes-off: every note of the channel ends.
    constexpr bool EndsChannel() const {
        return MessageKind() == ControlChange && (data1 == CcAllSoundOff || data1 == CcAllNotesOff);
    }
};

/// The status byte of a channel message of kind on channel 0-15.
constexpr std::uint8_t StatusOf(Kind kind, int channel) {
    return static_cast<std::uint8_t>(kind | (channel & 0x0F));
}

} // namespace aerolyre::midi
