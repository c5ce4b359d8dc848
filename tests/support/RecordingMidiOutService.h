// A MIDI output service for tests: a configurable device list, every message kept per
// handle in order, failures on request, and a log of opens, resets and closes.
#pragma once

#include "midi/MidiOutService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace aerolyre {

class RecordingMidiOutService : public MidiOutService {
public:
    struct Device {
        std::uint32_t id = 0;              ///< device id, or MIDI_MAPPER
        std::uintptr_t callbackWindow = 0; ///< as passed to Open
        bool open = true;
        std::vector<std::uint32_t> shortMsgs;
        std::vector<std::vector<std::uint8_t>> longMsgs;
    };

    /// Names of devices 0..n-1.
    std::vector<std::string> DeviceNames;
    /// Device ids whose caps query fails.
    std::set<std::uint32_t> FailingCaps;
    /// Non-zero: the next calls of that kind fail with this code.
    MMRESULT FailOpen = 0;
    /// What GetDeviceState answers for an open handle, with its reason.
    MMRESULT DeviceState = 0;
    std::string DeviceStateReason;
    /// What GetPeerConnections answers for an open handle.
    std::uint32_t PeerConnections = 0;
    MMRESULT FailShortMsg = 0;
    MMRESULT FailPrepare = 0;
    MMRESULT FailLongMsg = 0;
    /// True: the next long messages send only their buffer's first message (kept in
    /// longMsgs) and return MIDIERR_PARTIAL without a done notice.
    bool PartialLongMsg = false;
    /// Called after every accepted long message with the port's callback window; tests use
    /// it to deliver the done notice (at once, or later, or never).
    std::function<void(std::uintptr_t callbackWindow)> OnLongMsgDone;

    /// Every handle ever opened, by handle.
    std::map<HMIDIOUT, Device> Devices;
    /// "open <id> <handle>", "reset <handle>", "close <handle>", "prepare", "unprepare", ...
    std::vector<std::string> Log;
    /// Every accepted short message in the order sent, with its handle.
    std::vector<std::pair<HMIDIOUT, std::uint32_t>> Sent;
    /// Headers prepared and not yet unprepared.
    int PreparedHeaders = 0;

    /// The short messages sent to handle, each as "B0 7B 00".
    std::vector<std::string> Hex(HMIDIOUT handle) const;
    /// The short messages sent to every handle, in order, each as "B0 7B 00".
    std::vector<std::string> AllHex() const;
    /// The handle most recently opened, 0 if none.
    HMIDIOUT LastHandle() const { return FLastHandle; }
    /// Forgets the messages and the log; devices stay as they are.
    void ClearRecords();

    static std::string HexOf(std::uint32_t msg);

    std::uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) override;
    MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) override;
    MMRESULT GetDeviceState(HMIDIOUT handle, std::string& reason) override;
    MMRESULT GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) override;
    MMRESULT Close(HMIDIOUT handle) override;
    MMRESULT Reset(HMIDIOUT handle) override;
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) override;
    MMRESULT PrepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT LongMsg(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) override;

private:
    Device* OpenDevice(HMIDIOUT handle);

    HMIDIOUT FNextHandle = 0x1000;
    HMIDIOUT FLastHandle = 0;
};

} // namespace aerolyre
