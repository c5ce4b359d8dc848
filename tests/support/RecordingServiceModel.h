// What the recording service records and answers, predicted from the calls made on it: the
// device side of the MIDI output reference model.
#pragma once

#include "midi/MidiOutService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace aerolyre {

class RecordingServiceModel {
public:
    struct Device {
        std::uint32_t id = 0;
        std::uintptr_t callbackWindow = 0;
        bool open = true;
        std::vector<std::uint32_t> shortMsgs;
        std::vector<std::vector<std::uint8_t>> longMsgs;
    };

    std::vector<std::string> DeviceNames;
    std::set<std::uint32_t> FailingCaps;
    MMRESULT FailOpen = 0;
    MMRESULT FailShortMsg = 0;
    MMRESULT FailPrepare = 0;
    MMRESULT FailLongMsg = 0;

    std::map<HMIDIOUT, Device> Devices;
    std::vector<std::string> Log;
    std::vector<std::pair<HMIDIOUT, std::uint32_t>> Sent;
    int PreparedHeaders = 0;

    /// The handle the real service gave to the open just made; handles are the service's own
    /// choice, so the model learns them rather than predicting them.
    std::function<HMIDIOUT()> NewHandle;

    std::uint32_t GetNumDevs() const;
    /// The device's product name; false when the caps query fails.
    bool GetDevName(std::uint32_t id, std::string& name) const;
    MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow);
    void Reset(HMIDIOUT handle);
    void Close(HMIDIOUT handle);
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg);
    MMRESULT PrepareHeader(HMIDIOUT handle);
    MMRESULT LongMsg(HMIDIOUT handle, const std::vector<std::uint8_t>& bytes);
    void UnprepareHeader();
    void ClearRecords();
    /// Text of a code as the service gives it; false when it has none.
    static bool ErrorText(MMRESULT code, std::string& text);

private:
    Device* Live(HMIDIOUT handle);
};

} // namespace aerolyre
