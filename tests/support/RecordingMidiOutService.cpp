/*
 * Plays a MIDI output service in memory: it hands out handles, checks them on use and records what
 * was sent and in which order calls came. Tests steer it through public fields such as
 * DeviceNames, FailOpen and PartialLongMsg, which the methods read on each call. A long message
 * must go through PrepareHeader, LongMsg and UnprepareHeader, tied together by the flags in its
 * header. Closed devices stay in the map, so their records can still be read.
 */
#include "support/RecordingMidiOutService.h"
#include "midi/MidiMessageSplitter.h"

#include <cstdio>
#include <span>

namespace aerolyre {

std::string RecordingMidiOutService::HexOf(std::uint32_t msg) {
    char text[16];
    // The status is in the lowest byte, so 0x00643C90 becomes "90 3C 64". Bits 24-31 are not
    // shown.
    std::snprintf(text, sizeof text, "%02X %02X %02X", msg & 0xFF, (msg >> 8) & 0xFF,
                  (msg >> 16) & 0xFF);
    return text;
}

std::vector<std::string> RecordingMidiOutService::Hex(HMIDIOUT handle) const {
    std::vector<std::string> out;
    for (const auto& [h, msg] : Sent) {
        if (h == handle) {
            out.push_back(HexOf(msg));
        }
    }
    return out;
}

std::vector<std::string> RecordingMidiOutService::AllHex() const {
    std::vector<std::string> out;
    for (const auto& sent : Sent) {
        out.push_back(HexOf(sent.second));
    }
    return out;
}

// Clears only what was recorded: open handles stay open and the count of prepared headers is kept.
void RecordingMidiOutService::ClearRecords() {
    Sent.clear();
    Log.clear();
    for (auto& [handle, device] : Devices) {
        device.shortMsgs.clear();
        device.longMsgs.clear();
    }
}

// Gives null both for a handle that was never opened and for one closed since, so callers need a
// single check.
RecordingMidiOutService::Device* RecordingMidiOutService::OpenDevice(HMIDIOUT handle) {
    auto found = Devices.find(handle);
    if (found == Devices.end() || !found->second.open) {
        return nullptr;
    }
    return &found->second;
}

std::uint32_t RecordingMidiOutService::GetNumDevs() {
    return static_cast<std::uint32_t>(DeviceNames.size());
}

MMRESULT RecordingMidiOutService::GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) {
    if (id >= DeviceNames.size() || FailingCaps.count(id) != 0) {
        return MMSYSERR_BADDEVICEID;
    }
    caps.szPname = DeviceNames[id];
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::Open(HMIDIOUT& handle, std::uint32_t id,
                                       std::uintptr_t callbackWindow) {
    // Set before any check, so a failed open leaves the caller with 0 and not an old handle.
    handle = 0;
    if (FailOpen != 0) {
        // The signed cast makes MIDI_MAPPER, whose bits are all set, appear in the log as -1.
        Log.push_back("open " + std::to_string(static_cast<std::int32_t>(id)) + " failed");
        return FailOpen;
    }
    if (id != MIDI_MAPPER && id >= DeviceNames.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    // Numbers only go up, so a handle kept after its close never reaches a device opened later.
    handle = FNextHandle++;
    FLastHandle = handle;
    Devices[handle] = Device{id, callbackWindow, true, {}, {}};
    Log.push_back("open " + std::to_string(static_cast<std::int32_t>(id)) + " " +
                  std::to_string(handle));
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::Close(HMIDIOUT handle) {
    // Logged before the handle is checked, so a second close of the same handle shows up in the
    // log as well.
    Log.push_back("close " + std::to_string(handle));
    Device* device = OpenDevice(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    device->open = false;
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::Reset(HMIDIOUT handle) {
    Log.push_back("reset " + std::to_string(handle));
    return OpenDevice(handle) == nullptr ? MMSYSERR_INVALHANDLE : MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::ShortMsg(HMIDIOUT handle, std::uint32_t msg) {
    Device* device = OpenDevice(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // A refused message leaves no trace in Sent or in the device's own list.
    if (FailShortMsg != 0) {
        return FailShortMsg;
    }
    device->shortMsgs.push_back(msg);
    Sent.emplace_back(handle, msg);
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::PrepareHeader(HMIDIOUT handle, MIDIHDR& header) {
    if (OpenDevice(handle) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (FailPrepare != 0) {
        return FailPrepare;
    }
    header.dwFlags |= MHDR_PREPARED;
    // Goes up here and down in UnprepareHeader, so a value above 0 at the end means a header was
    // left prepared.
    ++PreparedHeaders;
    Log.push_back("prepare");
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::LongMsg(HMIDIOUT handle, MIDIHDR& header) {
    Device* device = OpenDevice(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // Comes before the configured failure, so a header that was not prepared gives
    // MIDIERR_UNPREPARED even when FailLongMsg is set.
    if ((header.dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if (FailLongMsg != 0) {
        return FailLongMsg;
    }
    if (PartialLongMsg) {
        std::vector<std::vector<std::uint8_t>> messages;
        (void)SplitMidiMessages(std::span(header.lpData, header.dwBufferLength), messages);
        // Only the first whole message counts as sent. The header is not marked done and no notice
        // follows, so a caller must not wait for one.
        if (!messages.empty()) {
            device->longMsgs.push_back(messages.front());
        }
        Log.push_back("long, in part");
        return MIDIERR_PARTIAL;
    }
    // Copies the bytes, so the record outlives the caller's buffer.
    device->longMsgs.emplace_back(header.lpData, header.lpData + header.dwBufferLength);
    header.dwFlags |= MHDR_DONE;
    Log.push_back("long");
    // The notice runs inside this call, before the sender has its result. Flag and log entry are
    // already set by then, and the device is not touched afterwards, so the handler may close it.
    if (OnLongMsgDone) {
        OnLongMsgDone(device->callbackWindow);
    }
    return MMSYSERR_NOERROR;
}

// The handle is ignored, so a header can still be unprepared once its device is closed.
MMRESULT RecordingMidiOutService::UnprepareHeader(HMIDIOUT, MIDIHDR& header) {
    if ((header.dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    header.dwFlags &= ~MHDR_PREPARED;
    --PreparedHeaders;
    Log.push_back("unprepare");
    return MMSYSERR_NOERROR;
}

MMRESULT RecordingMidiOutService::GetDeviceState(HMIDIOUT handle, std::string& reason) {
    const auto device = Devices.find(handle);
    if (device == Devices.end() || !device->second.open) {
        return MMSYSERR_INVALHANDLE;
    }
    // The out parameter is written only for an open handle; otherwise the caller's string keeps
    // its old text.
    reason = DeviceStateReason;
    return DeviceState;
}

MMRESULT RecordingMidiOutService::GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) {
    const auto device = Devices.find(handle);
    if (device == Devices.end() || !device->second.open) {
        return MMSYSERR_INVALHANDLE;
    }
    count = PeerConnections;
    return MMSYSERR_NOERROR;
}

} // namespace aerolyre
