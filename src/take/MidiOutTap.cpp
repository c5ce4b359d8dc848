/*
 * Stands in front of a MIDI output service, forwarding each call and returning the service's own
 * result. Short and long messages are also handed to a recorder when one is set, after the service
 * has answered, so that the result can decide whether they count as played.
 */
#include "take/MidiOutTap.h"

#include "take/MidiRecorder.h"

#include <span>

namespace aerolyre {

std::uint32_t MidiOutTap::GetNumDevs() {
    return FService.GetNumDevs();
}

MMRESULT MidiOutTap::GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) {
    return FService.GetDevCaps(id, caps);
}

MMRESULT MidiOutTap::Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) {
    return FService.Open(handle, id, callbackWindow);
}

MMRESULT MidiOutTap::Close(HMIDIOUT handle) {
    return FService.Close(handle);
}

MMRESULT MidiOutTap::Reset(HMIDIOUT handle) {
    // Goes to the service alone: the recorder is not told of a reset.
    return FService.Reset(handle);
}

MMRESULT MidiOutTap::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    const MMRESULT result = FService.ShortMsg(handle, msg);
    // Only an invalid handle keeps a message out of the recording; after any other error it is
    // still recorded, so a failing device leaves no gap in the take.
    if (result != MMSYSERR_INVALHANDLE && FRecorder != nullptr) {
        FRecorder->RecordShort(msg);
        ++FRecordedCount;
    }
    return result;
}

MMRESULT MidiOutTap::PrepareHeader(HMIDIOUT handle, MIDIHDR& header) {
    return FService.PrepareHeader(handle, header);
}

MMRESULT MidiOutTap::LongMsg(HMIDIOUT handle, MIDIHDR& header) {
    const MMRESULT result = FService.LongMsg(handle, header);
    // A device that took only part of the buffer, or none of it, does not change what was
    // played.
    if (result != MMSYSERR_INVALHANDLE && result != MIDIERR_UNPREPARED && FRecorder != nullptr &&
        header.lpData != nullptr) {
        // The span covers the whole buffer by its stated length and refers to the caller's memory
        // without copying it. The count goes up by one per message, whatever its length.
        FRecorder->RecordLong(std::span(header.lpData, header.dwBufferLength));
        ++FRecordedCount;
    }
    return result;
}

MMRESULT MidiOutTap::UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) {
    return FService.UnprepareHeader(handle, header);
}

MMRESULT MidiOutTap::GetDeviceState(HMIDIOUT handle, std::string& reason) {
    return FService.GetDeviceState(handle, reason);
}

MMRESULT MidiOutTap::GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) {
    return FService.GetPeerConnections(handle, count);
}

MMRESULT MidiOutTap::GetErrorText(MMRESULT code, std::string& text) {
    return FService.GetErrorText(code, text);
}

} // namespace aerolyre
