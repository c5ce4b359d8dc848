// Reads the first channel of a PCM WAV file (16, 24 or 32 bit integer, or 32 bit float).
#pragma once

#include <string>
#include <vector>

namespace aerolyre {

struct WavFile {
    double sampleRate = 0.0;
    std::vector<float> samples; ///< the first channel, -1 to 1
};

/// Reads path; throws std::runtime_error with the reason when it is no such file.
WavFile ReadWav(const std::string& path);

} // namespace aerolyre
