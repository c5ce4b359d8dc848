/*
 * Reads a take file strictly and turns its track into events with absolute ticks. ParseTake and
 * ParseAfterCrash share one parser and differ in how they treat the track length and a missing end
 * of track. A layout error throws std::runtime_error, so no half-read Take is returned.
 */
#include "support/TakeFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace aerolyre::takefile {

std::ostream& operator<<(std::ostream& out, const Event& event) {
    out << event.tick << ':';
    for (const std::uint8_t byte : event.bytes) {
        // int{byte} prints a number instead of a character, and std::dec is restored so the next
        // tick is not printed in hex.
        out << ' ' << std::hex << int{byte} << std::dec;
    }
    return out;
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

namespace {

Take Parse(const Bytes& file, bool afterCrash) {
    std::size_t at = 0;
    std::size_t end = file.size(); // then the track's end
    const auto need = [&](std::size_t count) {
        if (end - at < count) {
            throw std::runtime_error("cut short at byte " + std::to_string(at));
        }
    };
    // Seven bits per byte, highest first, with the top bit meaning that more follow: 83 60 gives 3
    // * 128 + 96 = 480.
    const auto varLen = [&] {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            need(1);
            const std::uint8_t byte = file[at++];
            value = (value << 7) | (byte & 0x7Fu);
            if (byte < 0x80) {
                return value;
            }
        }
        throw std::runtime_error("variable-length quantity longer than 4 bytes");
    };
    const Bytes preamble = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                            0,   0,   1,   0x03, 0xC0, 'M', 'T', 'r', 'k'};
    need(22);
    if (!std::equal(preamble.begin(), preamble.end(), file.begin())) {
        throw std::runtime_error("not a format-0 header with one track of 960 ticks a quarter");
    }
    const std::size_t length = std::size_t{file[18]} << 24 | std::size_t{file[19]} << 16 |
                               std::size_t{file[20]} << 8 | file[21];
    // A crash may leave bytes beyond the stated length, but the length may not exceed what the
    // file holds; a finished take must match exactly.
    if (afterCrash ? length > file.size() - 22 : length != file.size() - 22) {
        throw std::runtime_error("track length " + std::to_string(length) + " for " +
                                 std::to_string(file.size() - 22) + " bytes");
    }
    // From here need() measures against the track's end, so an event cannot run into bytes behind
    // it.
    end = 22 + length;
    at = 22;
    Take take;
    std::int64_t tick = 0;
    bool tempo = false;
    while (at < end) {
        if (take.endTick >= 0) {
            throw std::runtime_error("events after the end of the track");
        }
        tick += varLen();
        need(1);
        const std::uint8_t status = file[at++];
        Bytes bytes = {status};
        if (status == 0xFF) {
            need(1);
            bytes.push_back(file[at++]);
        }
        std::size_t count = 0;
        if (status == 0xFF || status == 0xF0) {
            // The length itself is not stored, which is why the tempo is compared below without
            // its length byte.
            count = varLen();
        } else if (status >= 0x80 && status < 0xF0) {
            // The mask picks C0 to DF, program change and channel pressure, which carry one data
            // byte; other channel messages carry two.
            count = (status & 0xE0) == 0xC0 ? 1 : 2;
        } else {
            throw std::runtime_error("no event starts with " + std::to_string(status));
        }
        need(count);
        bytes.insert(bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        if (!tempo) {
            // 07 A1 20 is 500000 microseconds a quarter, thus 120 BPM.
            if (tick != 0 || bytes != Bytes{0xFF, 0x51, 0x07, 0xA1, 0x20}) {
                throw std::runtime_error("the take does not start with 120 BPM");
            }
            tempo = true;
        } else if (bytes == Bytes{0xFF, 0x2F}) {
            take.endTick = tick;
        } else {
            take.events.push_back({tick, std::move(bytes)});
        }
    }
    if (take.endTick < 0 && !afterCrash) {
        throw std::runtime_error("no end of track");
    }
    return take;
}

} // namespace

Take ParseTake(const Bytes& file) {
    return Parse(file, false);
}

Take ParseAfterCrash(const Bytes& file) {
    return Parse(file, true);
}

Take ReadTakeFile(const std::filesystem::path& path) {
    return ParseTake(ReadBytes(path));
}

} // namespace aerolyre::takefile
