// Where in an audio period a time-stamped message takes effect. A period of N frames that the
// audio thread starts rendering at time `end` plays the messages stamped in the N frames'
// worth of time before it, [end - N / rate, end), each at its own offset: every message then
// sounds exactly one period after it was sent, rounded down to a sub-block. Sub-blocks are
// FluidSynth's own rendering block (64 frames, 1.3 ms at 48 kHz): a message given to it in
// the middle of a block would take effect only at the next one anyway, and smaller pieces
// would only cost more calls.
#pragma once

#include <cmath>
#include <cstdint>

namespace aerolyre {

class SynthTimeline {
public:
    static constexpr int SubBlockFrames = 64;

    /// A period of frames (> 0) at rate (Hz, > 0) whose rendering starts at endNs, in
    /// nanoseconds of the clock that stamps the messages.
    SynthTimeline(std::int64_t endNs, double rate, int frames)
        : FEndNs(endNs), FRate(rate), FFrames(frames) {}

    /// The first frame (0 to frames - 1, a multiple of SubBlockFrames) of the sub-block where
    /// a message stamped timeNs takes effect: 0 for one older than the period's window (it
    /// waited longer, say while rendering stalled), the last sub-block for one stamped at
    /// or after endNs.
    int FrameOf(std::int64_t timeNs) const {
        const double late = static_cast<double>(FEndNs - timeNs) * FRate * 1e-9;
        const double frame = std::floor(static_cast<double>(FFrames) - late);
        const int last = FFrames - 1;
        const int clamped = frame <= 0.0 ? 0 : (frame >= last ? last : static_cast<int>(frame));
        return clamped - clamped % SubBlockFrames;
    }

private:
    std::int64_t FEndNs;
    double FRate;
    int FFrames;
};

} // namespace aerolyre
