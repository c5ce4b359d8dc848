// The writes that bring a take's file up to date in place, so that the bytes written over a
// take stay about its size: the events recorded since the last write go where the file's
// closing note-offs and end of track were, and the track's length in the header moves past
// them. Each step is synced before the next, in an order that leaves a file standard readers
// open (they read the track as far as its length says) wherever a crash or a power cut stops
// it:
//   1. the track's length is set to end at the last event, so that the closing is no longer
//      part of the track;
//   2. the new events and the new closing are written from there (the file cut when it got
//      shorter);
//   3. the track's length is set to take them in.
// Before 1 and after 3 the file is the earlier or the new take, whole. Between them it is the
// earlier take without its closing: no end of track, the notes then sounding end with the
// file, and bytes after the track chunk that readers skip. The length is 4 bytes within the
// first sector, which a disk writes whole. Plain C++: no Qt.
#pragma once

#include "midi/StandardMidiFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace aerolyre {

/// The operations the writes take on a file; each returns 0 or the system's errno.
class TakeFileAccess {
public:
    virtual ~TakeFileAccess() = default;
    /// Writes all of bytes at offset.
    virtual int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    /// Cuts the file to size bytes.
    virtual int Truncate(std::uint64_t size) = 0;
    /// Returns when what was written is on the disk.
    virtual int Sync() = 0;
};

/// TakeFileAccess on an open file descriptor (pwrite, ftruncate, fdatasync), which stays the
/// caller's.
class DescriptorFileAccess final : public TakeFileAccess {
public:
    explicit DescriptorFileAccess(int descriptor) : FDescriptor(descriptor) {}
    int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    int Truncate(std::uint64_t size) override;
    int Sync() override;

private:
    int FDescriptor;
};

/// A take's file as its last complete write left it: the header, the events up to offset
/// eventsEnd (smf::PreambleSize or more), then closing (the note-offs of the notes still
/// sounding and the end of track, or nothing once the events end the track), which ends the
/// file.
struct WrittenTake {
    std::uint64_t eventsEnd = smf::PreambleSize;
    std::vector<std::uint8_t> closing;
};

/// Brings the file from written to written's events followed by events (its pieces in order)
/// and closing, in the order above; the new track must stay within 4 GiB. 0 on success, else
/// the errno of the step that failed: the file is then readable as the earlier take, with or
/// without its closing, and RestoreTake puts it back.
int AppendToTake(TakeFileAccess& file, const WrittenTake& written,
                 std::span<const std::span<const std::uint8_t>> events,
                 std::span<const std::uint8_t> closing);

/// Puts the file back as written describes it after AppendToTake failed, in the same order and
/// cut to its end; 0 or the errno of the step that failed.
int RestoreTake(TakeFileAccess& file, const WrittenTake& written);

} // namespace aerolyre
