// Records what is sent to the MIDI output as a Standard MIDI File that is always safe on disk.
// A writing thread makes the file whole when the take starts (a temporary file in the same
// directory, fsync, rename) and then, whenever a note ends, adds the new events in place and
// moves the track's end past them (TakeFileWrites.h: each step synced, in an order that leaves
// a file readers open wherever a crash stops it), so that the bytes written over a take stay
// about its size. After a crash or a power cut the file holds every note that had ended by
// the last complete write. Plain C++: no Qt.
#pragma once

#include "midi/SoundingNotes.h"
#include "midi/StandardMidiFile.h"
#include "take/TakeFileWrites.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace aerolyre {

/// name with ".mid" appended when its file name has no suffix at all ("take" -> "take.mid";
/// "take.midi", "take.MID" and a name ending in "/" stay as they are).
std::string WithMidSuffix(std::string name);

/// The hidden temporary beside file (a name with its suffix) that the recorder writes a
/// whole take into before renaming it over file: ".NAME.PID.tmp" in the same folder.
std::string TemporaryTakeName(const std::string& file);

class MidiRecorder {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// Told the file's name and the system's reason (strerror) for a failure.
    using FailureHandler = std::function<void(const std::string& file, const std::string& reason)>;

    /// Starts a take at clock()'s time into fileName (WithMidSuffix applied) and writes the
    /// empty take at once, so that a missing directory is reported straight away. clock gives
    /// each message's time and must be callable. onFailure is called on the recorder's writing
    /// thread, possibly before the constructor returns, once for a failure (a later successful
    /// write makes the next failure reported again); it must not call the recorder. A failed
    /// write leaves the earlier complete file as it was: a whole write removes its temporary,
    /// a write in place is undone (when undoing it fails too, the file is the earlier take
    /// without its closing, and the next write makes it whole again). A file replaced or
    /// removed by someone else during the take is written whole again at the next write.
    /// Finish waits for the last write. Throws std::system_error when the writing thread
    /// cannot start.
    explicit MidiRecorder(std::string fileName, FailureHandler onFailure = {},
                          Clock clock = &std::chrono::steady_clock::now);
    /// Finishes the take.
    ~MidiRecorder();
    MidiRecorder(const MidiRecorder&) = delete;
    MidiRecorder& operator=(const MidiRecorder&) = delete;

    /// Records one message that went to the output, at the clock's time: a channel message
    /// or a complete system-exclusive message (see smf::TrackEncoder::Append); anything else
    /// is left out. A message that ends a sounding note has the file brought up to date in the
    /// background. O(1) amortised; never throws: when memory runs out or the track would pass
    /// 4 GiB, recording stops and the failure is reported. Nothing happens after Finish.
    /// Record, RecordShort, RecordLong, Sync and Finish must all come from one thread.
    void Record(std::span<const std::uint8_t> message) noexcept;
    /// A packed short message (status bits 0-7, data 1 bits 8-15, data 2 bits 16-23); the
    /// status gives its length.
    void RecordShort(std::uint32_t packed) noexcept;
    /// A long message's buffer, split into its messages (running status allowed); the
    /// messages before a malformed part are recorded.
    void RecordLong(std::span<const std::uint8_t> bytes) noexcept;

    /// Waits until the file holds every note ended so far; false when that write failed.
    bool Sync();
    /// Has the file written with everything recorded so far, the notes still sounding ended at
    /// the last event, and waits for it; false when that write failed or recording stopped.
    bool Flush();

    /// Records nothing until Resume: note-offs for the notes still sounding at the clock's
    /// time, and the file written. The clock runs on, so that the gap stays in the take as
    /// time; a Finish while paused ends the track at the pause. Nothing happens when paused
    /// already, stopped or finished.
    void Pause() noexcept;
    /// Records again after Pause.
    void Resume() noexcept { FPaused = false; }
    bool Paused() const { return FPaused; }
    /// True from a reported failure until a later write succeeds (a stop for want of memory
    /// or room stays a failure). Any thread.
    bool Failing() const;

    /// Ends the take: note-offs for the notes still sounding and the end of the track at the
    /// clock's time, then the last write, waited for. True when the file holds the whole
    /// take. Later calls return the same.
    bool Finish();

    /// The file's name, with its suffix.
    const std::string& FileName() const { return FFileName; }

private:
    /// What the writing thread writes: the stored events so far, and the note-offs and end of
    /// track that close them.
    struct Snapshot {
        std::vector<const std::uint8_t*> chunks;
        std::size_t size = 0;
        std::vector<std::uint8_t> closing;
    };

    void Store(const std::vector<std::uint8_t>& bytes);
    bool EndsSoundingNote(std::span<const std::uint8_t> message) const;
    /// The note-offs of the notes still sounding and the end of the track, at the last
    /// event's tick.
    std::vector<std::uint8_t> Closing() const;
    std::chrono::microseconds Now() const;
    /// Has the stored events written, closed by closing.
    void Publish(std::vector<std::uint8_t> closing);
    /// Stops recording and has error reported by the writing thread.
    void Stop(int error) noexcept;
    void WriterLoop();
    /// 0, or the errno of the step that failed. In place when the file is open and still
    /// under its name, else whole.
    int WriteSnapshot(const Snapshot& snapshot);
    /// The whole file through the temporary, kept open afterwards.
    int WriteWhole(const Snapshot& snapshot);
    /// Closes the file kept open; 0 or close's errno.
    int CloseFile();
    void Report(int error, std::unique_lock<std::mutex>& lock);

    // The caller's thread only.
    std::string FFileName;
    std::string FTemporaryName;
    std::string FDirectory;
    FailureHandler FOnFailure;
    Clock FClock;
    std::chrono::steady_clock::time_point FStart;
    smf::TrackEncoder FEncoder;
    SoundingNotes FSounding;
    std::vector<std::uint8_t> FEvent;
    std::size_t FSize = 0;
    bool FRecording = true;
    bool FPaused = false;
    std::chrono::microseconds FPausedAt{0};
    bool FFinished = false;
    bool FFinishedOk = false;

    // Shared with the writing thread, under FMutex. Chunks are only appended; the bytes below
    // FPublishedSize never change again, so the writing thread reads them unlocked.
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FWritten;
    std::vector<std::unique_ptr<std::uint8_t[]>> FChunks;
    std::size_t FPublishedSize = 0;
    std::vector<std::uint8_t> FPublishedClosing;
    std::uint64_t FPublishedVersion = 0;
    std::uint64_t FWrittenVersion = 0;
    int FWriteError = 0;
    int FPendingError = 0;
    bool FPendingNew = false;
    bool FFailing = false;
    bool FStopping = false;

    // The writing thread's only: the file kept open after it was written whole (-1 when it
    // must be written whole), and what its last complete write left in it.
    int FDescriptor = -1;
    WrittenTake FOnDisk;

    std::thread FWriter; // last: starts when everything else is ready
};

} // namespace aerolyre
