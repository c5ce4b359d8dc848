/*
 * Runs a take from its first message to its closed file: a recorder is made for the file, the tap
 * feeds it, and pausing only disconnects the two. The tap gets a plain pointer to a recorder owned
 * here, so it is disconnected before the recorder is finished or destroyed. A non-empty scratch
 * name marks a menu take and makes finishing delete its file. Write failures come back through a
 * callback and are kept under a mutex of their own.
 */
#include "take/TakeRecorder.h"

#include "take/ScratchTake.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace aerolyre {

namespace {

// Empty on success, else the system's reason.
std::string CopyFile(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
        return {};
    }
    // Taken before the remove below, which reuses error and would overwrite the reason.
    const std::string reason = error.message();
    std::filesystem::remove(to, error); // a part written is no take
    return reason;
}

} // namespace

TakeRecorder::TakeRecorder(MidiOutService& service) : FTap(service) {}

TakeRecorder::~TakeRecorder() {
    Finish();
}

void TakeRecorder::RecordInto(const std::string& file) {
    Finish();
    FRecorder = std::make_unique<MidiRecorder>(
        file, [this](const std::string& name, const std::string& reason) {
            OnWriteFailure(name, reason);
        });
    // Messages counted for an earlier take must not make this one look unsaved.
    FSavedCount = FTap.RecordedCount();
    FTap.SetRecorder(FRecorder.get());
}

void TakeRecorder::SetRecording(bool on, std::span<const TMidiShortMsg> outputState) {
    if (!on) {
        if (FRecorder) {
            FTap.SetRecorder(nullptr);
            FRecorder->Pause();
        }
        return;
    }
    if (FRecorder) {
        // On while already recording changes nothing, so the state is not written into the take a
        // second time.
        if (FRecorder->Paused()) {
            FRecorder->Resume();
            // The state goes straight to the recorder before the tap is connected again, so it
            // precedes whatever is played after the gap.
            RecordState(outputState);
            FTap.SetRecorder(FRecorder.get());
        }
        return;
    }
    RecordInto(ScratchTakeFile());
    // Set only after RecordInto, whose Finish clears the name and removes the file it stands for.
    // The name comes from the recorder because the suffix rule may have changed the one passed in.
    FScratchFile = FRecorder->FileName();
    RecordState(outputState);
}

void TakeRecorder::RecordState(std::span<const TMidiShortMsg> outputState) {
    for (const TMidiShortMsg& message : outputState) {
        FRecorder->RecordShort(PackShortMsg(message));
    }
}

void TakeRecorder::SaveTake(const std::string& file) {
    if (!FRecorder) {
        throw std::runtime_error("Nothing is being recorded: turn on Record in the Options menu "
                                 "first");
    }
    // The copy reads the take's file, so what is recorded must be in it first. A failed flush
    // stops here, before an existing target is replaced.
    if (!FRecorder->Flush()) {
        throw std::runtime_error("Cannot save the take as " + file +
                                 ": the recording could not be written");
    }
    if (const std::string reason = CopyFile(FRecorder->FileName(), file); !reason.empty()) {
        throw std::runtime_error("Cannot save the take as " + file + ": " + reason);
    }
    // Saved at a count of 40, the take is unsaved again once the tap has counted 41.
    FSavedCount = FTap.RecordedCount();
}

bool TakeRecorder::Unsaved() const {
    return FRecorder && !FScratchFile.empty() && FTap.RecordedCount() != FSavedCount;
}

void TakeRecorder::Discard() {
    if (!FScratchFile.empty()) {
        Finish();
    }
}

std::string TakeRecorder::FinishSavingUnsaved(const std::string& file) {
    if (!Unsaved()) {
        Finish();
        return {};
    }
    FTap.SetRecorder(nullptr);
    std::string reason = "the recording could not be written";
    if (FRecorder->Finish()) {
        reason = CopyFile(FRecorder->FileName(), file);
    }
    const std::string scratch = FScratchFile;
    // The file in the temporary folder stays when the take could not go where it should.
    if (reason.empty()) {
        Finish();
        return "the take that was not saved is in " + file;
    }
    // Clearing the name keeps Finish from deleting the only copy of the take; the local copy of
    // the name still serves the message below.
    FScratchFile.clear();
    Finish();
    std::error_code error;
    const bool kept = std::filesystem::exists(scratch, error);
    return "cannot save the take that was not saved as " + file + ": " + reason +
           (kept ? "; what was written of it is in " + scratch : "; none of it could be written");
}

void TakeRecorder::Finish() {
    FTap.SetRecorder(nullptr);
    if (FRecorder) {
        (void)FRecorder->Finish();
        FRecorder.reset();
    }
    if (!FScratchFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(FScratchFile, ignored);
        FScratchFile.clear();
    }
}

TakeControl::WriteFailure TakeRecorder::Failure() const {
    // Asked before the lock is taken, so FFailureMutex is not held during a call into the
    // recorder.
    const bool failing = FRecorder && FRecorder->Failing();
    const std::lock_guard lock(FFailureMutex);
    return {FFailureCount, failing ? FFailureText : std::string()};
}

void TakeRecorder::OnWriteFailure(const std::string& file, const std::string& reason) {
    const std::string text = "Cannot record into " + file + ": " + reason;
    // Also for a failure with no window to show it: before it opens, or at the very end.
    std::fprintf(stderr, "aerolyre: %s\n", text.c_str());
    const std::lock_guard lock(FFailureMutex);
    FFailureText = text;
    ++FFailureCount;
}

} // namespace aerolyre
