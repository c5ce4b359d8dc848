/*
 * Brings a take's file up to date by one fixed sequence of writes and syncs, shared by appending
 * and restoring. An append hands in new events with a new closing; a restore hands in no events
 * and the earlier closing. The first errno ends the sequence at once, so no later step runs on top
 * of a failed one. The sequence sees only the abstract file access, which is implemented here on a
 * POSIX descriptor.
 */
#include "take/TakeFileWrites.h"

#include <cerrno>
#include <unistd.h>

namespace aerolyre {

namespace {

// The track's length: the last 4 bytes of the preamble, big-endian.
constexpr std::uint64_t LengthOffset = smf::PreambleSize - 4;

// The length counts from the end of the preamble: a file ending 300 bytes past it stores 00 00 01
// 2C. fileEnd must not be below PreambleSize, or the unsigned subtraction wraps.
int WriteTrackLength(TakeFileAccess& file, std::uint64_t fileEnd) {
    const std::uint64_t length = fileEnd - smf::PreambleSize;
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
        static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    return file.WriteAt(LengthOffset, bytes);
}

// The three steps of the header's comment; cut: the file may be longer than the new end.
int Append(TakeFileAccess& file, const WrittenTake& written,
           std::span<const std::span<const std::uint8_t>> events,
           std::span<const std::uint8_t> closing, bool cut) {
    if (const int error = WriteTrackLength(file, written.eventsEnd); error != 0) {
        return error;
    }
    // Without this sync the disk could take new events over the old closing while the old length
    // still counts those bytes.
    if (const int error = file.Sync(); error != 0) {
        return error;
    }
    std::uint64_t end = written.eventsEnd;
    for (const auto piece : events) {
        if (const int error = file.WriteAt(end, piece); error != 0) {
            return error;
        }
        end += piece.size();
    }
    if (const int error = file.WriteAt(end, closing); error != 0) {
        return error;
    }
    end += closing.size();
    // With an old closing of 12 bytes, 5 bytes of events and a new closing of 4, end lies 9 past
    // eventsEnd, and 3 old bytes would stay behind the track.
    if (cut || end < written.eventsEnd + written.closing.size()) {
        if (const int error = file.Truncate(end); error != 0) {
            return error;
        }
    }
    if (const int error = file.Sync(); error != 0) {
        return error;
    }
    if (const int error = WriteTrackLength(file, end); error != 0) {
        return error;
    }
    return file.Sync();
}

} // namespace

int DescriptorFileAccess::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // pwrite may take fewer bytes than asked: after 60 of 100, the next call writes the other
        // 40 at offset + 60. An interrupted call wrote nothing and is repeated unchanged.
        const ssize_t written =
            ::pwrite(FDescriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return 0;
}

int DescriptorFileAccess::Truncate(std::uint64_t size) {
    return ::ftruncate(FDescriptor, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int DescriptorFileAccess::Sync() {
    // The data and the size; the times may wait.
    return ::fdatasync(FDescriptor) == 0 ? 0 : errno;
}

int AppendToTake(TakeFileAccess& file, const WrittenTake& written,
                 std::span<const std::span<const std::uint8_t>> events,
                 std::span<const std::uint8_t> closing) {
    return Append(file, written, events, closing, false);
}

int RestoreTake(TakeFileAccess& file, const WrittenTake& written) {
    // What a failed write left after the earlier end is cut away.
    return Append(file, written, {}, written.closing, true);
}

} // namespace aerolyre
