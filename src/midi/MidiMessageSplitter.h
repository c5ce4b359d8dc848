// Splits a buffer of MIDI bytes (a long message) into complete messages.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace aerolyre {

/// The messages of a byte stream, appended to messages: a system-exclusive message runs from
/// F0 to its F7 within the same buffer; channel messages may use running status; real-time
/// bytes (F8-FF) stand alone, also inside other messages. Returns false, and leaves messages
/// as far as they went, when a data byte has no status to belong to, a status byte other than
/// F7 or a real-time byte appears inside a system-exclusive message, or a message is cut short
/// (a system-exclusive message without its F7 included).
bool SplitMidiMessages(std::span<const std::uint8_t> bytes,
                       std::vector<std::vector<std::uint8_t>>& messages);

/// Length of a message that starts with status (1-3), or 0 for a status that has no fixed
/// length (F0, F7) or is no status byte at all.
int ShortMessageLength(std::uint8_t status);

} // namespace aerolyre
