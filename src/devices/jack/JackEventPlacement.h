// Where a message sent between cycles goes in the buffer of the cycle that carries it: at the
// frame it was sent at plus a constant latency, so that messages sent 1 ms apart leave 1 ms
// apart instead of together at the cycle's start. Frames are JACK's 32-bit frame counter,
// which wraps; differences are taken modulo 2^32, so a wrap between sending and placing is
// no jump.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace aerolyre {

class JackEventPlacement {
public:
    using Frame = std::uint32_t;

    /// One cycle: its first frame (jack_last_frame_time), its length in frames (at least 1)
    /// and the latency added to each message's send frame, in frames (one period).
    JackEventPlacement(Frame cycleStart, Frame frames, Frame latency)
        : FCycleStart(cycleStart), FFrames(std::max<Frame>(frames, 1)), FLatency(latency) {}

    /// The offset, in [0, frames - 1], for the next message in sending order, sent at
    /// sentFrame; never below the offset given before in this cycle. A message whose time is
    /// past: at the earliest allowed offset. Empty when its time is in a later cycle: it and
    /// every message after it wait for that cycle.
    std::optional<Frame> Place(Frame sentFrame) {
        const std::int64_t due =
            static_cast<std::int32_t>(sentFrame + FLatency - FCycleStart); // modulo 2^32
        if (due >= FFrames) {
            // A stamp further ahead than any clock that runs forward can give (a message sent
            // now is due within a latency and a cycle) would hold the queue up: it goes now.
            if (due < std::int64_t{FFrames} + FLatency) {
                return std::nullopt;
            }
        } else if (due > FLast) {
            FLast = static_cast<Frame>(due);
        }
        return FLast;
    }

private:
    Frame FCycleStart;
    Frame FFrames;
    Frame FLatency;
    Frame FLast = 0;
};

} // namespace aerolyre
