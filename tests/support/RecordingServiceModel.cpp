/*
 * Predicts, call by call, the return codes, log lines and per-handle records that the recording
 * service should produce, so the two can be compared. Open creates an entry in Devices under a
 * handle fetched from NewHandle, and ShortMsg, LongMsg and PrepareHeader look that entry up
 * through Live before they consult the failure switches. Close marks the entry as not open but
 * keeps it, so its messages can still be read.
 */
#include "support/RecordingServiceModel.h"

namespace aerolyre {

namespace {

// The cast to a signed type makes MIDI_MAPPER, which is all bits set, read as "-1" in the log.
std::string IdText(std::uint32_t id) {
    return std::to_string(static_cast<std::int32_t>(id));
}

} // namespace

RecordingServiceModel::Device* RecordingServiceModel::Live(HMIDIOUT handle) {
    const auto found = Devices.find(handle);
    // Closed devices stay in the map, so finding the handle is not enough; the open flag decides.
    return found != Devices.end() && found->second.open ? &found->second : nullptr;
}

std::uint32_t RecordingServiceModel::GetNumDevs() const {
    return static_cast<std::uint32_t>(DeviceNames.size());
}

bool RecordingServiceModel::GetDevName(std::uint32_t id, std::string& name) const {
    if (id >= DeviceNames.size() || FailingCaps.count(id) != 0) {
        return false;
    }
    name = DeviceNames[id];
    return true;
}

MMRESULT RecordingServiceModel::Open(HMIDIOUT& handle, std::uint32_t id,
                                     std::uintptr_t callbackWindow) {
    // Set first, so the caller holds 0 on both failure paths. A forced failure is logged and wins
    // over a bad id, which leaves no log line.
    handle = 0;
    if (FailOpen != 0) {
        Log.push_back("open " + IdText(id) + " failed");
        return FailOpen;
    }
    if (id != MIDI_MAPPER && id >= DeviceNames.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    // NewHandle must be set by now, as calling an empty std::function throws. It is asked only
    // once the open is certain to succeed.
    handle = NewHandle();
    Devices[handle] = Device{id, callbackWindow, true, {}, {}};
    Log.push_back("open " + IdText(id) + " " + std::to_string(handle));
    return MMSYSERR_NOERROR;
}

void RecordingServiceModel::Reset(HMIDIOUT handle) {
    Log.push_back("reset " + std::to_string(handle));
}

void RecordingServiceModel::Close(HMIDIOUT handle) {
    Log.push_back("close " + std::to_string(handle));
    if (Device* device = Live(handle)) {
        device->open = false;
    }
}

MMRESULT RecordingServiceModel::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    Device* device = Live(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // An unknown or closed handle answers before the forced code does.
    if (FailShortMsg != 0) {
        return FailShortMsg;
    }
    device->shortMsgs.push_back(msg);
    Sent.emplace_back(handle, msg);
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingServiceModel::PrepareHeader(HMIDIOUT handle) {
    if (Live(handle) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (FailPrepare != 0) {
        return FailPrepare;
    }
    ++PreparedHeaders;
    Log.push_back("prepare");
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingServiceModel::LongMsg(HMIDIOUT handle, const std::vector<std::uint8_t>& bytes) {
    Device* device = Live(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (FailLongMsg != 0) {
        return FailLongMsg;
    }
    device->longMsgs.push_back(bytes);
    Log.push_back("long");
    return MMSYSERR_NOERROR;
}

void RecordingServiceModel::UnprepareHeader() {
    --PreparedHeaders;
    Log.push_back("unprepare");
}

// PreparedHeaders and the devices themselves survive, because headers and handles may still be in
// use.
void RecordingServiceModel::ClearRecords() {
    Sent.clear();
    Log.clear();
    for (auto& entry : Devices) {
        entry.second.shortMsgs.clear();
        entry.second.longMsgs.clear();
    }
}

bool RecordingServiceModel::ErrorText(MMRESULT code, std::string& text) {
    const char* found = MidiOutResultText(code);
    if (found == nullptr) {
        return false;
    }
    text = found;
    return true;
}

} // namespace aerolyre
