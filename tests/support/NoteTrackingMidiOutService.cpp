#include "support/NoteTrackingMidiOutService.h"

#include <cstddef>

namespace {

constexpr std::size_t Bit(int channel, int note) {
    return static_cast<std::size_t>(channel * 128 + note);
}

} // namespace

std::vector<NoteTrackingMidiOutService::Note> NoteTrackingMidiOutService::Sounding() const {
    return SoundingExcept({});
}

std::vector<NoteTrackingMidiOutService::Note>
NoteTrackingMidiOutService::SoundingExcept(const std::set<HMIDIOUT>& handles) const {
    std::vector<Note> notes;
    for (const auto& [handle, sounding] : FSounding) {
        if (handles.count(handle) != 0 || sounding.none()) {
            continue;
        }
        for (int channel = 0; channel < 16; ++channel) {
            for (int note = 0; note < 128; ++note) {
                if (sounding.test(Bit(channel, note))) {
                    notes.push_back({handle, channel, note});
                }
            }
        }
    }
    return notes;
}

std::string NoteTrackingMidiOutService::Describe(const std::vector<Note>& notes) {
    std::string text;
    for (const Note& n : notes) {
        text += "handle " + std::to_string(n.handle) + " channel " + std::to_string(n.channel) +
                " note " + std::to_string(n.note) + "\n";
    }
    return text;
}

MMRESULT NoteTrackingMidiOutService::Close(HMIDIOUT handle) {
    // The device is released whatever it answers: nothing sounds on it afterwards.
    FSounding.erase(handle);
    return RecordingMidiOutService::Close(handle);
}

MMRESULT NoteTrackingMidiOutService::Reset(HMIDIOUT handle) {
    const MMRESULT result = RecordingMidiOutService::Reset(handle);
    if (result == MMSYSERR_NOERROR) {
        FSounding.erase(handle);
    }
    return result;
}

MMRESULT NoteTrackingMidiOutService::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    const auto device = Devices.find(handle);
    const bool open = device != Devices.end() && device->second.open;
    const MMRESULT result = RecordingMidiOutService::ShortMsg(handle, msg);
    if (!open) {
        ++FToClosed;
    } else if (result != MMSYSERR_NOERROR) {
        ++FRefused;
        FRefusing.insert(handle);
    } else {
        Track(handle, msg);
    }
    return result;
}

void NoteTrackingMidiOutService::Track(HMIDIOUT handle, std::uint32_t msg) {
    const int status = static_cast<int>(msg & 0xFF);
    const int data1 = static_cast<int>((msg >> 8) & 0xFF);
    const int data2 = static_cast<int>((msg >> 16) & 0xFF);
    if (status < 0x80 || data1 > 0x7F || data2 > 0x7F || (msg >> 24) != 0) {
        FMalformed.push_back(msg);
        return;
    }
    const int channel = status & 0x0F;
    auto& sounding = FSounding[handle];
    switch (status & 0xF0) {
    case 0x90:
        sounding.set(Bit(channel, data1), data2 != 0);
        break;
    case 0x80:
        sounding.reset(Bit(channel, data1));
        break;
    case 0xB0:
        if (data1 == 120 || data1 == 123) {
            for (int note = 0; note < 128; ++note) {
                sounding.reset(Bit(channel, note));
            }
        }
        break;
    default:
        break;
    }
}
