/*
 * Appends each rendered stretch to both channel buffers and returns a view of the left one.
 */
#include "support/SynthRecorder.h"

#include <stdexcept>

namespace aerolyre {

std::span<const float> SynthRecorder::Render(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * FSynth.SampleRate());
    const std::size_t start = FLeft.size();
    FLeft.resize(start + frames);
    FRight.resize(start + frames);
    if (!FSynth.Render(FLeft.data() + start, FRight.data() + start, static_cast<int>(frames))) {
        throw std::logic_error("the synth plays through an audio device, not offline");
    }
    // The next Render may reallocate FLeft, so the span holds only until then.
    return std::span<const float>(FLeft).subspan(start);
}

} // namespace aerolyre
