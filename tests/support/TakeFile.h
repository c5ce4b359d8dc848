// A take file read back by a reader of our own, strict about the layout MidiRecorder writes
// (format 0, 960 ticks a quarter, the tempo first); tests/smf_check.py reads the same kind of
// file with an independent parser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

namespace aerolyre::takefile {

using Bytes = std::vector<std::uint8_t>;

struct Event {
    std::int64_t tick = 0;
    Bytes bytes;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event);

/// A file read back: the events between the tempo and the end of the track.
struct Take {
    std::vector<Event> events;
    std::int64_t endTick = -1;
};

/// The file's bytes; std::runtime_error when it cannot be opened.
Bytes ReadBytes(const std::filesystem::path& path);
/// std::runtime_error naming what is wrong with the layout.
Take ParseTake(const Bytes& file);
/// The file as standard readers read what a crash left: the track as far as its length says
/// (the bytes after the track chunk are not read), the end of track optional (endTick -1
/// without it); std::runtime_error as ParseTake for the rest.
Take ParseAfterCrash(const Bytes& file);
/// ParseTake(ReadBytes(path)).
Take ReadTakeFile(const std::filesystem::path& path);

} // namespace aerolyre::takefile
