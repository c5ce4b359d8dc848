// The take: what is sent to the output, recorded as a Standard MIDI File, from the command
// line (--record FILE) or the Options menu (Record, Save MIDI File). It sits between the
// window and the system service as a tap that passes everything on.
#pragma once

#include "midi/MidiRecorder.h"
#include "midi/RecordingTap.h"

#include <memory>
#include <string>

namespace aerolyre {

class TakeRecorder {
public:
    /// Passes everything on to service, which must outlive this object; records nothing yet.
    explicit TakeRecorder(MidiOutService& service);
    /// Finishes the take.
    ~TakeRecorder();
    TakeRecorder(const TakeRecorder&) = delete;
    TakeRecorder& operator=(const TakeRecorder&) = delete;

    /// The service to send through: what it accepts is recorded while recording is on.
    MidiOutService& Service() { return FTap; }

    /// Records from now on into file (".mid" added when missing), ending any take before.
    /// A failure to write it is shown in a message box that names the file and the reason.
    void RecordInto(const std::string& file);
    /// On: records into a take of its own in the temporary folder, unless a take runs. Off:
    /// finishes the take.
    void SetRecording(bool on);
    bool Recording() const { return FRecorder != nullptr; }
    /// Writes the take so far, whole, to file (replaced if it exists). Throws
    /// std::runtime_error with the system's reason when it cannot, or when nothing records.
    void SaveTake(const std::string& file);
    /// Finishes the take: the file is whole and closes every note. Safe to call twice.
    void Finish();

private:
    MidiOutTap FTap;
    std::unique_ptr<MidiRecorder> FRecorder;
    /// The take file of the menu's recording, removed when it ends; empty for --record.
    std::string FScratchFile;
};

} // namespace aerolyre
