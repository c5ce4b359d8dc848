// A MIDI output service that passes every call to another one unchanged and, while a
// recorder is set, hands it what the other service accepted. Plain C++: no Qt.
#pragma once

#include "midi/MidiOutService.h"

namespace aerolyre {

class MidiRecorder;

class MidiOutTap : public MidiOutService {
public:
    /// Passes every call to service, which must outlive the tap.
    explicit MidiOutTap(MidiOutService& service) : FService(service) {}

    /// Starts (recorder) or stops (nullptr) recording. The recorder must outlive its use here;
    /// messages of every open device go into its one track.
    void SetRecorder(MidiRecorder* recorder) { FRecorder = recorder; }
    MidiRecorder* Recorder() const { return FRecorder; }

    std::uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) override;
    MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) override;
    MMRESULT Close(HMIDIOUT handle) override;
    /// Not recorded: a reset sends nothing through this interface (the device silences
    /// itself), and the recorder ends the notes still sounding when it finishes.
    MMRESULT Reset(HMIDIOUT handle) override;
    /// Recorded when the service accepts it (result 0).
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) override;
    MMRESULT PrepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    /// The buffer's messages are recorded when the service accepts it (result 0).
    MMRESULT LongMsg(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT GetDeviceState(HMIDIOUT handle, std::string& reason) override;
    MMRESULT GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) override;
    MMRESULT GetErrorText(MMRESULT code, std::string& text) override;

private:
    MidiOutService& FService;
    MidiRecorder* FRecorder = nullptr;
};

} // namespace aerolyre
