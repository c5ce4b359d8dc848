// Fuzzes TMidiOut with operation streams decoded from the input, run in lockstep with its
// reference model over the recording service. The first byte picks the stream's profile. A
// crash, a sanitizer report or any disagreement with the model fails the run.
#include "support/ChoiceSource.h"
#include "support/MidiOutModelRunner.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace aerolyre;

namespace {

// Enough for long streams while keeping each input quick.
constexpr int MaxSteps = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto profile = static_cast<MidiOutModelRunner::Profile>(data[0] % 4);
    ByteChoices choices(data + 1, size - 1);
    MidiOutModelRunner runner(choices, profile);
    const std::string failure = runner.Run(MaxSteps);
    if (!failure.empty()) {
        std::fprintf(stderr, "TMidiOut and its model disagree:\n%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
