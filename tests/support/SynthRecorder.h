// Renders an offline built-in synth into a growing recording (left channel), for tests that
// look at what was played.
#pragma once

#include "devices/synth/BuiltinSynth.h"

#include <span>
#include <vector>

namespace aerolyre {

class SynthRecorder {
public:
    explicit SynthRecorder(BuiltinSynth& synth) : FSynth(synth) {}

    /// Renders seconds of audio; returns the part just rendered.
    std::span<const float> Render(double seconds);

    /// Everything rendered so far.
    const std::vector<float>& Recording() const { return FLeft; }

    double SampleRate() const { return FSynth.SampleRate(); }

private:
    BuiltinSynth& FSynth;
    std::vector<float> FLeft;
    std::vector<float> FRight;
};

} // namespace aerolyre
