// The take: what is played, recorded as a Standard MIDI File, from the command line
// (--record FILE) or the Options menu (Record, Save MIDI File). It sits between the window and
// the system service as a tap that passes everything on. A take starts with the state the
// output is in, and Record off and on again continues it in the same file.
#pragma once

#include "midi/MidiOut.h"
#include "take/MidiOutTap.h"
#include "take/MidiRecorder.h"
#include "take/TakeControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aerolyre {

class TakeRecorder final : public TakeControl {
public:
    /// Passes everything on to service, which must outlive this object; records nothing yet.
    explicit TakeRecorder(MidiOutService& service);
    /// Finishes the take.
    ~TakeRecorder() override;
    TakeRecorder(const TakeRecorder&) = delete;
    TakeRecorder& operator=(const TakeRecorder&) = delete;

    /// The service to send through: what is played is recorded while recording is on.
    MidiOutService& Service() { return FTap; }

    /// Records from now on into file (WithMidSuffix applied), ending any take before. The
    /// file is written at once; a failure to write it, then or later, goes to stderr and
    /// stands in Failure.
    void RecordInto(const std::string& file);
    /// On: records, resuming a paused take, or with none, starting a menu take in a file of
    /// its own in the temporary folder (see ScratchTakeFile); outputState first. Off: pauses
    /// the take; the time until it resumes stays in it as a gap.
    void SetRecording(bool on, std::span<const TMidiShortMsg> outputState) override;
    /// True while a take records (not paused).
    bool Recording() const { return FRecorder && !FRecorder->Paused(); }
    /// Writes the take so far, whole and with every note ended, to file (replaced if it
    /// exists), also while paused. Throws std::runtime_error with the system's reason when it
    /// cannot, or when there is no take.
    void SaveTake(const std::string& file) override;
    /// A menu take that has recorded something played since it started or was last saved;
    /// the set-up recorded at its start does not count. A --record take never is.
    bool Unsaved() const override;
    /// Ends a menu take without keeping it; a --record take is left alone.
    void Discard() override;
    /// For the program's end: an unsaved menu take is saved as file (replaced if it exists),
    /// then the take finishes. Returns the line for the terminal: where the take went, or why
    /// it could not and where it is kept instead; empty when nothing was unsaved.
    std::string FinishSavingUnsaved(const std::string& file);
    /// Finishes the take: the file is whole and closes every note; a menu take's file in the
    /// temporary folder is removed. Safe to call twice.
    void Finish();

    /// While the take's file cannot be written: the text that says so, naming the file and the
    /// system's reason; and how many failures have been reported since this object was made.
    /// Any thread.
    WriteFailure Failure() const override;

private:
    void RecordState(std::span<const TMidiShortMsg> outputState);
    void OnWriteFailure(const std::string& file, const std::string& reason);

    MidiOutTap FTap;
    std::unique_ptr<MidiRecorder> FRecorder;
    /// The take file of the menu's recording, removed when it ends; empty for --record.
    std::string FScratchFile;
    /// FTap's count when the take started or was last saved.
    std::uint64_t FSavedCount = 0;

    // Written by the recorder's writing thread.
    mutable std::mutex FFailureMutex;
    std::string FFailureText;
    std::uint64_t FFailureCount = 0;
};

} // namespace aerolyre
