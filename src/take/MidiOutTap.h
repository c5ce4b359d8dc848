// A MIDI output service that passes every call to another one unchanged and, while a
// recorder is set, hands it what was played: every message sent to an open device, whether
// the device took it or not (a synth with no audio output still plays into the take).
// Plain C++: no Qt.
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
    /// How many calls have been handed to a recorder since the tap was made.
    std::uint64_t RecordedCount() const { return FRecordedCount; }

    std::uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) override;
    MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) override;
    MMRESULT Close(HMIDIOUT handle) override;
    /// Not recorded: a reset sends nothing through this interface (the device silences
    /// itself), and the recorder ends the notes still sounding when it finishes.
    MMRESULT Reset(HMIDIOUT handle) override;
    /// Recorded unless the handle names no open device (MMSYSERR_INVALHANDLE).
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) override;
    MMRESULT PrepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    /// The buffer's messages are recorded unless the handle names no open device or the
    /// header was not prepared; a malformed rest of the buffer is left out.
    MMRESULT LongMsg(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT GetDeviceState(HMIDIOUT handle, std::string& reason) override;
    MMRESULT GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) override;
    MMRESULT GetErrorText(MMRESULT code, std::string& text) override;

private:
    MidiOutService& FService;
    MidiRecorder* FRecorder = nullptr;
    std::uint64_t FRecordedCount = 0;
};

} // namespace aerolyre
