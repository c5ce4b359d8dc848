/*
 * Loads a whole WAV file and walks its chunks until the sample data, converting the first channel
 * to floats. The format chunk has to come before the data chunk, since it sets the channel count
 * and sample width that the conversion needs. Reading ends with the first data chunk, and a file
 * without one throws.
 */
#include "support/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace aerolyre {

namespace {

std::uint32_t Le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would
    // overflow an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

WavFile ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error(path + " is no WAV file");
    }
    WavFile wav;
    int format = 0;
    int channels = 0;
    int bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = Le32(bytes.data() + at + 4);
        const unsigned char* body = bytes.data() + at + 8;
        // A chunk may claim more bytes than the file has; what is really there bounds the reading.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16) {
            format = Le16(body);
            channels = Le16(body + 2);
            wav.sampleRate = Le32(body + 4);
            bits = Le16(body + 14);
            if (format == 0xFFFE && available >= 26) { // extensible: the sub-format decides
                format = Le16(body + 24);
            }
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Both are still 0 if no usable format chunk came earlier, so that case ends here too.
            if (channels <= 0 || (bits != 16 && bits != 24 && bits != 32)) {
                throw std::runtime_error(path + ": unsupported sample format");
            }
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
            // Steps by whole frames and reads just the start of each, which is the first channel;
            // an incomplete last frame is dropped.
            for (std::size_t offset = 0; offset + frameBytes <= available; offset += frameBytes) {
                const unsigned char* p = body + offset;
                float value = 0.0f;
                if (format == 3 && bits == 32) {
                    const std::uint32_t raw = Le32(p);
                    std::memcpy(&value, &raw, sizeof value);
                } else if (bits == 16) {
                    value = static_cast<std::int16_t>(Le16(p)) / 32768.0f;
                } else if (bits == 24) {
                    // The three bytes go to the top of the word so that shifting back by 8 extends
                    // the sign: FF FF FF becomes -1.
                    const std::int32_t raw =
                        static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) |
                                                  (static_cast<std::uint32_t>(p[2]) << 24)) >>
                        8;
                    value = static_cast<float>(raw) / 8388608.0f;
                } else {
                    value = static_cast<float>(static_cast<std::int32_t>(Le32(p))) / 2147483648.0f;
                }
                wav.samples.push_back(value);
            }
            return wav;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(path + " has no data");
}

} // namespace aerolyre
