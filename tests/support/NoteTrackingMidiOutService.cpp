/*
 * Sits on top of the recording service and keeps, per handle, the notes that accepted short
 * messages have left sounding. Each short message goes to the base class first, and its answer
 * decides whether it is counted as refused or tracked. Reset and Close drop a handle's notes, so
 * whatever Sounding still returns was never ended.
 */
#include "support/NoteTrackingMidiOutService.h"

namespace aerolyre {

std::vector<NoteTrackingMidiOutService::Note> NoteTrackingMidiOutService::Sounding() const {
    return SoundingExcept({});
}

std::vector<NoteTrackingMidiOutService::Note>
NoteTrackingMidiOutService::SoundingExcept(const std::set<HMIDIOUT>& handles) const {
    std::vector<Note> notes;
    for (const auto& [handle, sounding] : FSounding) {
        if (handles.count(handle) != 0) {
            continue;
        }
        for (const SoundingNotes::Note& n : sounding.Notes()) {
            notes.push_back({handle, n.channel, n.note});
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
    // A reset that is refused silences nothing, so the notes stay listed.
    if (result == MMSYSERR_NOERROR) {
        FSounding.erase(handle);
    }
    return result;
}

MMRESULT NoteTrackingMidiOutService::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    // Openness is looked up separately because the result alone cannot tell a closed handle from
    // an open one made to fail with the same code.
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
    const auto message = midi::ShortMessageView::FromPacked(msg);
    // The base class has already accepted and recorded the message here; a malformed one is only
    // kept aside and changes no notes. 0x01643C90, for example, fails on its top byte alone.
    if (message.status < 0x80 || message.data1 > 0x7F || message.data2 > 0x7F || (msg >> 24) != 0) {
        FMalformed.push_back(msg);
        return;
    }
    FSounding[handle].Track(message);
}

} // namespace aerolyre
