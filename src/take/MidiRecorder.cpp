/*
 * Encodes MIDI messages into track events held in memory on the caller's thread, while a second
 * thread keeps a complete file of them on disk. A message that ends a sounding note publishes the
 * stored size together with the bytes that close the track there; the writer copies that pair
 * under FMutex, then does its file work unlocked. Publications are numbered, so several made
 * during one write are covered by the next, and Sync waits for the number current at its call.
 * Errors on the caller's thread go through Stop to the writer, which does the reporting. Finish
 * publishes the real end of the track, then stops and joins the writer.
 */
#include "take/MidiRecorder.h"

#include "midi/MidiMessageSplitter.h"
#include "midi/MidiVocabulary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace aerolyre {

namespace {

// Big enough that a new chunk is rare, small enough that the last one wastes little.
constexpr std::size_t ChunkSize = std::size_t{1} << 20;
// Room kept below the 4 GiB track length for the closing note-offs and the end of track.
constexpr std::size_t ClosingRoom = 64 * 1024;
// 4294967295 - 65536 = 4294901759 bytes of events. Record and Pause check against this before
// storing, which keeps the track length within the 32 bits WriteWhole casts it to.
constexpr std::size_t MaxStoredSize = std::numeric_limits<std::uint32_t>::max() - ClosingRoom;

// Returns 0 or the errno. write may take fewer bytes than asked, so the loop goes on with the
// rest; an empty span succeeds without a call, as with the empty closing that Finish publishes.
int WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

// A rename changes the directory, so syncing the file alone does not make its new name last. The
// first error is the one returned; a failing close counts only when the sync went well.
int SyncDirectory(const std::string& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int error = 0;
    // Some file systems cannot sync a directory (EINVAL); the rename stands there anyway.
    if (::fsync(descriptor) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// True when name still names the open file: nobody has replaced or removed it.
bool NamesFile(const std::string& name, int descriptor) {
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
           open.st_nlink > 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

std::string WithMidSuffix(std::string name) {
    // Any suffix is the user's choice of name: "take.midi" must not become "take.midi.mid".
    const std::filesystem::path path(name);
    // A leading dot does not start an extension: ".take" becomes ".take.mid", while "take." has
    // the extension "." and stays.
    if (path.has_filename() && !path.has_extension()) {
        name += ".mid";
    }
    return name;
}

std::string TemporaryTakeName(const std::string& file) {
    // Hidden, in the same directory (rename is atomic only within a file system), and named
    // after the process so that two programs recording into one directory never share it.
    const std::filesystem::path path(file);
    // For "takes/a.mid" in process 42 this gives "takes/.a.mid.42.tmp"; a file without a folder
    // part gives a name in the current directory.
    return (path.parent_path() /
            ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".tmp"))
        .string();
}

MidiRecorder::MidiRecorder(std::string fileName, FailureHandler onFailure, Clock clock)
    : FFileName(WithMidSuffix(std::move(fileName))), FOnFailure(std::move(onFailure)),
      FClock(std::move(clock)), FStart(FClock()) {
    const std::filesystem::path path(FFileName);
    // A bare file name has an empty parent path, which open would refuse in SyncDirectory, so the
    // current directory is named outright.
    FDirectory = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    FTemporaryName = TemporaryTakeName(FFileName);
    FEncoder.AppendTempo(FEvent);
    Store(FEvent);
    std::vector<std::uint8_t> closing;
    // The end of track is encoded by a copy, so that FEncoder can still take the events that
    // follow the tempo.
    smf::TrackEncoder(FEncoder).AppendEnd(std::chrono::microseconds{0}, closing);
    Publish(std::move(closing));
    // The first publication is already made, so the writer finds the versions different and writes
    // the empty take without needing a wake-up.
    FWriter = std::thread([this] { WriterLoop(); });
}

MidiRecorder::~MidiRecorder() {
    Finish();
}

std::chrono::microseconds MidiRecorder::Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(FClock() - FStart);
}

// The lowest byte comes first: 0x00643C90 gives 90 3C 64, a note-on for note 60 at velocity 100. A
// status byte with no short message length is dropped.
void MidiRecorder::RecordShort(std::uint32_t packed) noexcept {
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(packed),
                                   static_cast<std::uint8_t>(packed >> 8),
                                   static_cast<std::uint8_t>(packed >> 16)};
    const int length = ShortMessageLength(bytes[0]);
    if (length > 0) {
        Record(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
    }
}

void MidiRecorder::RecordLong(std::span<const std::uint8_t> bytes) noexcept {
    // Checked here too, to spare the split. Record checks again for each message, so a stop midway
    // through the buffer drops the rest.
    if (!FRecording || FPaused) {
        return;
    }
    try {
        std::vector<std::vector<std::uint8_t>> messages;
        SplitMidiMessages(bytes, messages); // a malformed rest is left out
        for (const auto& message : messages) {
            Record(message);
        }
    } catch (const std::bad_alloc&) {
        Stop(ENOMEM);
    }
}

void MidiRecorder::Record(std::span<const std::uint8_t> message) noexcept {
    if (!FRecording || FPaused) {
        return;
    }
    try {
        FEvent.clear();
        // The delta time comes from the clock now, not from when the file is written. A message
        // the encoder refuses leaves nothing to store.
        if (!FEncoder.Append(Now(), message, FEvent)) {
            return;
        }
        // The encoder has already moved past this event, so leaving it out must also end the
        // recording: later events would be timed from one the track lacks.
        if (FSize + FEvent.size() > MaxStoredSize) {
            Stop(EFBIG);
            return;
        }
        Store(FEvent);
        // Asked before Track takes the message in, because the question is whether the note was
        // sounding until now. Closing runs after Track, so that it sees the notes as this message
        // leaves them.
        const bool endsNote = EndsSoundingNote(message);
        FSounding.Track(message);
        if (endsNote) {
            Publish(Closing());
        }
    } catch (const std::bad_alloc&) {
        Stop(ENOMEM);
    }
}

// Uses a copy of the encoder, so these note-offs are provisional: the next recorded event follows
// the stored ones, and the next snapshot brings a closing of its own.
std::vector<std::uint8_t> MidiRecorder::Closing() const {
    std::vector<std::uint8_t> closing;
    smf::TrackEncoder encoder = FEncoder; // closes at the last event's tick
    for (const SoundingNotes::Note& note : FSounding.Notes()) {
        const std::uint8_t off[3] = {midi::StatusOf(midi::NoteOff, note.channel),
                                     static_cast<std::uint8_t>(note.note), 0};
        encoder.Append(std::chrono::microseconds{0}, off, closing);
    }
    encoder.AppendEnd(std::chrono::microseconds{0}, closing);
    return closing;
}

// Keeps a note-off for a silent note from causing a write. A message that ends a whole channel
// counts when at least one of that channel's notes sounds.
bool MidiRecorder::EndsSoundingNote(std::span<const std::uint8_t> message) const {
    const auto view = midi::ShortMessageView::FromBytes(message);
    if (!view.IsChannelMessage()) {
        return false;
    }
    if (view.EndsNote()) {
        return FSounding.IsSounding(view.Channel(), view.data1);
    }
    if (view.EndsChannel()) {
        for (int note = 0; note < midi::NoteCount; ++note) {
            if (FSounding.IsSounding(view.Channel(), note)) {
                return true;
            }
        }
    }
    return false;
}

void MidiRecorder::Store(const std::vector<std::uint8_t>& bytes) {
    // Every chunk the bytes need comes first, so that running out of memory stores nothing.
    const std::size_t needed = (FSize + bytes.size() + ChunkSize - 1) / ChunkSize;
    while (FChunks.size() < needed) {
        auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize);
        // The writer reads this vector under the same lock, and push_back may move its array. The
        // chunks themselves stay where they are, so pointers the writer took earlier remain good.
        const std::lock_guard lock(FMutex);
        FChunks.push_back(std::move(chunk));
    }
    std::size_t done = 0;
    // With FSize at 1048570 and 10 bytes to store, two chunks are needed: 6 bytes fill the first
    // and 4 start the second. No lock is taken, since the bytes lie beyond FPublishedSize, where
    // the writer does not read.
    while (done < bytes.size()) {
        const std::size_t offset = FSize % ChunkSize;
        const std::size_t count = std::min(ChunkSize - offset, bytes.size() - done);
        std::memcpy(FChunks[FSize / ChunkSize].get() + offset, bytes.data() + done, count);
        done += count;
        FSize += count;
    }
}

void MidiRecorder::Publish(std::vector<std::uint8_t> closing) {
    {
        // Size and closing change together, because a closing fits only the events it was made
        // for.
        const std::lock_guard lock(FMutex);
        FPublishedSize = FSize;
        FPublishedClosing = std::move(closing);
        ++FPublishedVersion;
    }
    FWake.notify_one();
}

// Only sets members and wakes the writer, so it can follow a failed allocation. FPendingError is
// not cleared again, which keeps a later good write from ending the failure and makes Finish
// return false.
void MidiRecorder::Stop(int error) noexcept {
    FRecording = false;
    {
        const std::lock_guard lock(FMutex);
        FPendingError = error;
        FPendingNew = true;
    }
    FWake.notify_one();
}

void MidiRecorder::Pause() noexcept {
    if (!FRecording || FPaused || FFinished) {
        return;
    }
    try {
        FPausedAt = Now();
        FEvent.clear();
        for (const SoundingNotes::Note& note : FSounding.Notes()) {
            const std::uint8_t off[3] = {midi::StatusOf(midi::NoteOff, note.channel),
                                         static_cast<std::uint8_t>(note.note), 0};
            // These note-offs go through FEncoder itself and are stored, unlike those of Closing:
            // they stay in the take when recording resumes.
            FEncoder.Append(FPausedAt, off, FEvent);
        }
        if (FSize + FEvent.size() > MaxStoredSize) {
            Stop(EFBIG);
            return;
        }
        Store(FEvent);
        // Cleared before Closing is called, or the same notes would be ended a second time.
        FSounding.Clear();
        // Written now, so that the file holds everything up to the pause however long it lasts.
        Publish(Closing());
        FPaused = true;
    } catch (const std::bad_alloc&) {
        Stop(ENOMEM);
    }
}

bool MidiRecorder::Flush() {
    if (FFinished) {
        return FFinishedOk;
    }
    if (FRecording) {
        try {
            Publish(Closing());
        } catch (const std::bad_alloc&) {
            Stop(ENOMEM);
        }
    }
    // False after a stop even when the write went well, since the file then lacks what came later.
    return Sync() && FRecording;
}

bool MidiRecorder::Failing() const {
    const std::lock_guard lock(FMutex);
    return FFailing;
}

bool MidiRecorder::Sync() {
    std::unique_lock lock(FMutex);
    const std::uint64_t version = FPublishedVersion;
    FWritten.wait(lock, [&] { return FWrittenVersion >= version; });
    return FWriteError == 0;
}

bool MidiRecorder::Finish() {
    if (FFinished) {
        return FFinishedOk;
    }
    FFinished = true;
    if (FRecording) {
        FRecording = false;
        try {
            // A take paused to its end ends at the pause, not after the silence that followed.
            const auto now = FPaused ? FPausedAt : Now();
            FEvent.clear();
            for (const SoundingNotes::Note& note : FSounding.Notes()) {
                const std::uint8_t off[3] = {midi::StatusOf(midi::NoteOff, note.channel),
                                             static_cast<std::uint8_t>(note.note), 0};
                FEncoder.Append(now, off, FEvent);
            }
            FSounding.Clear();
            FEncoder.AppendEnd(now, FEvent);
            Store(FEvent);
            // The closing is empty because the note-offs and the end of track are now among the
            // stored events.
            Publish({});
        } catch (const std::bad_alloc&) {
            Stop(ENOMEM); // the last snapshot, closed, stays the file
        }
    }
    const bool written = Sync();
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_one();
    FWriter.join();
    // Read without the lock, as the writer has ended. The three parts cover the last write, a stop
    // during recording, and an error from closing the file.
    FFinishedOk = written && FPendingError == 0 && !FFailing;
    return FFinishedOk;
}

void MidiRecorder::Report(int error, std::unique_lock<std::mutex>& lock) {
    if (FFailing) {
        return;
    }
    FFailing = true;
    if (FOnFailure) {
        // The handler runs unlocked, so that a slow one does not hold up the recording thread. The
        // lock is held again on return, and WriterLoop relies on that.
        lock.unlock();
        FOnFailure(FFileName, std::strerror(error));
        lock.lock();
    }
}

void MidiRecorder::WriterLoop() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(
            lock, [&] { return FStopping || FPendingNew || FWrittenVersion != FPublishedVersion; });
        // Errors come first, then writes, and stopping last, so that everything published is
        // written before the file is closed. Each branch starts over, because the state may have
        // changed while the lock was released.
        if (FPendingNew) {
            FPendingNew = false;
            Report(FPendingError, lock);
            continue;
        }
        if (FWrittenVersion != FPublishedVersion) {
            const std::uint64_t version = FPublishedVersion;
            Snapshot snapshot;
            snapshot.size = FPublishedSize;
            snapshot.closing = FPublishedClosing;
            const std::size_t chunks = (snapshot.size + ChunkSize - 1) / ChunkSize;
            snapshot.chunks.reserve(chunks);
            for (std::size_t i = 0; i < chunks; ++i) {
                snapshot.chunks.push_back(FChunks[i].get());
            }
            lock.unlock();
            const int error = WriteSnapshot(snapshot);
            lock.lock();
            // Reported before the write counts as done, so that Sync returns after the report.
            if (error != 0) {
                Report(error, lock);
            } else if (FPendingError == 0) {
                FFailing = false;
            }
            // The version copied before the write, not the current one: if 6 and 7 are published
            // while 5 is written, the versions still differ and the next round writes 7, which
            // includes 6.
            FWrittenVersion = version;
            FWriteError = error;
            FWritten.notify_all();
            continue;
        }
        if (FStopping) {
            // A file system may report a failed write only now (NFS).
            if (const int error = CloseFile(); error != 0) {
                FWriteError = error;
                Report(error, lock);
            }
            return;
        }
    }
}

int MidiRecorder::WriteSnapshot(const Snapshot& snapshot) {
    if (FDescriptor >= 0 && !NamesFile(FFileName, FDescriptor)) {
        (void)CloseFile(); // someone else's now: the take goes under its name again, whole
    }
    if (FDescriptor < 0) {
        return WriteWhole(snapshot);
    }
    // Turns a file offset into a count of stored event bytes, the position in the chunks from
    // which events are new.
    const std::size_t from = FOnDisk.eventsEnd - smf::PreambleSize;
    if (snapshot.size == from && snapshot.closing == FOnDisk.closing) {
        return 0;
    }
    std::vector<std::span<const std::uint8_t>> events;
    // One span per chunk touched: from 1048000 to 1049000 gives 576 bytes of the first chunk and
    // 424 of the second.
    for (std::size_t at = from; at < snapshot.size;) {
        const std::size_t offset = at % ChunkSize;
        const std::size_t count = std::min(ChunkSize - offset, snapshot.size - at);
        events.emplace_back(snapshot.chunks[at / ChunkSize] + offset, count);
        at += count;
    }
    DescriptorFileAccess file(FDescriptor);
    const int error = AppendToTake(file, FOnDisk, events, snapshot.closing);
    if (error == 0) {
        // Changed only after success, since RestoreTake needs the earlier state to undo a failed
        // write.
        FOnDisk = {smf::PreambleSize + snapshot.size, snapshot.closing};
        return 0;
    }
    // Undone, so that the earlier take stays whole; failing that, the next write starts over.
    if (RestoreTake(file, FOnDisk) != 0) {
        (void)CloseFile();
    }
    return error;
}

int MidiRecorder::WriteWhole(const Snapshot& snapshot) {
    const std::size_t trackLength = snapshot.size + snapshot.closing.size();
    const int descriptor =
        ::open(FTemporaryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return errno;
    }
    const auto preamble = smf::Preamble(static_cast<std::uint32_t>(trackLength));
    int error = WriteAll(descriptor, preamble);
    for (std::size_t i = 0; error == 0 && i < snapshot.chunks.size(); ++i) {
        // Only the last chunk may be partly filled: a size of 2500000 writes 1048576, 1048576 and
        // 402848 bytes.
        const std::size_t count = std::min(ChunkSize, snapshot.size - i * ChunkSize);
        error = WriteAll(descriptor, {snapshot.chunks[i], count});
    }
    if (error == 0) {
        error = WriteAll(descriptor, snapshot.closing);
    }
    // Synced before the rename, so that a crash cannot leave the take's name on contents that
    // never reached the disk.
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    if (error == 0 && ::rename(FTemporaryName.c_str(), FFileName.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        (void)::close(descriptor);
        // The first failure is the reason to report: when the temporary cannot be removed
        // either, the same broken file system is behind both.
        (void)::unlink(FTemporaryName.c_str());
        return error;
    }
    error = SyncDirectory(FDirectory);
    if (error != 0) {
        (void)::close(descriptor); // the rename may not last: the next write renames again
        return error;
    }
    // The descriptor still refers to the same file after the rename, so later snapshots can add to
    // it in place.
    FDescriptor = descriptor;
    FOnDisk = {smf::PreambleSize + snapshot.size, snapshot.closing};
    return 0;
}

int MidiRecorder::CloseFile() {
    if (FDescriptor < 0) {
        return 0;
    }
    const int result = ::close(FDescriptor) == 0 ? 0 : errno;
    // Given up even when close fails, so the number is not closed twice. The next snapshot then
    // goes through WriteWhole, which sets FOnDisk afresh.
    FDescriptor = -1;
    return result;
}

} // namespace aerolyre
