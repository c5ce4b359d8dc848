/*
 * Converts positions and pen pressure to loudness values and builds the MIDI message that carries
 * such a value to its target.
 */
#include "play/LoudnessPath.h"

#include "midi/MidiVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace aerolyre {

int PositionLoudness(int y, int height) {
    y = std::clamp(y, 0, height);
    // On a board 512 high, y = 128 gives 0.25 * 384 = 96. The top gives 128, one more than a MIDI
    // data byte holds, hence the limit.
    return std::min(static_cast<int>(std::trunc((128.0 / height) * (height - y))), 127);
}

int PressureLoudness(double pressure) {
    return static_cast<int>(std::lround(std::clamp(pressure, 0.0, 1.0) * 127.0));
}

std::optional<TMidiShortMsg> LoudnessMessage(LoudnessTarget target, int channel, int value) {
    const auto cc = [channel, value](std::uint8_t controller) {
        // The value is cast without being clamped, so callers must keep it within 0-127.
        return TMidiShortMsg{midi::StatusOf(midi::ControlChange, channel), controller,
                             static_cast<std::uint8_t>(value), 0};
    };
    switch (target) {
    case LoudnessTarget::Cc11:
        return cc(midi::CcExpression);
    case LoudnessTarget::Cc7:
        return cc(midi::CcVolume);
    case LoudnessTarget::Cc74:
        return cc(midi::CcBrightness);
    case LoudnessTarget::Pressure:
        // Channel pressure has a single data byte, so the value stands where a controller number
        // would.
        return TMidiShortMsg{midi::StatusOf(midi::ChannelPressure, channel),
                             static_cast<std::uint8_t>(value), 0, 0};
    case LoudnessTarget::Velocity:
    case LoudnessTarget::None:
        break;
    }
    return std::nullopt;
}

int RestingLoudness(LoudnessTarget target) {
    switch (target) {
    case LoudnessTarget::Cc7:
        return 100;
    case LoudnessTarget::Cc74:
        return 64;
    case LoudnessTarget::Pressure:
        return 0;
    default:
        return 127;
    }
}

} // namespace aerolyre
