#include "midi/MidiMessageSplitter.h"

namespace aerolyre {

int ShortMessageLength(std::uint8_t status) {
    if (status < 0x80) {
        return 0;
    }
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF7:
        return 0;
    default: // F4-F6 and the real-time bytes F8-FF
        return 1;
    }
}

bool SplitMidiMessages(std::span<const std::uint8_t> bytes,
                       std::vector<std::vector<std::uint8_t>>& messages) {
    std::uint8_t running = 0;
    std::vector<std::uint8_t> current;
    bool inSysEx = false;
    std::size_t wanted = 0;

    for (const std::uint8_t byte : bytes) {
        if (byte >= 0xF8) {
            messages.push_back({byte});
            continue;
        }
        if (inSysEx) {
            if (byte >= 0x80 && byte != 0xF7) {
                return false; // a status byte inside a system-exclusive message
            }
            current.push_back(byte);
            if (byte == 0xF7) {
                messages.push_back(std::move(current));
                current.clear();
                inSysEx = false;
            }
            continue;
        }
        if (byte == 0xF0) {
            if (!current.empty()) {
                return false;
            }
            current.push_back(byte);
            inSysEx = true;
            running = 0;
            continue;
        }
        if (byte >= 0x80) {
            if (!current.empty()) {
                return false;
            }
            const int length = ShortMessageLength(byte);
            if (length == 0) {
                return false; // a stray F7
            }
            running = byte < 0xF0 ? byte : 0;
            current.push_back(byte);
            wanted = static_cast<std::size_t>(length);
        } else {
            if (current.empty()) {
                if (running == 0) {
                    return false;
                }
                current.push_back(running);
                wanted = static_cast<std::size_t>(ShortMessageLength(running));
            }
            current.push_back(byte);
        }
        if (current.size() == wanted) {
            messages.push_back(std::move(current));
            current.clear();
        }
    }
    // An exclusive message still open here is cut short too: its F7 could only come in a
    // later buffer, and a buffer that goes on without F0 is refused.
    return current.empty();
}

} // namespace aerolyre
