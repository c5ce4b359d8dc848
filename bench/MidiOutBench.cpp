// One short message through TMidiOut: the status tables, then the recording service.
#include "midi/MidiOut.h"
#include "support/RecordingMidiOutService.h"

#include <benchmark/benchmark.h>

namespace aerolyre {

namespace {

constexpr long MessagesPerRecordClear = 1 << 16;

void BM_OutShortMsgPORT(benchmark::State& state) {
    RecordingMidiOutService service;
    TMidiOut midi(service);
    if (!midi.OpenPort(-1, 0)) {
        state.SkipWithError("the recording service did not open the default device");
        return;
    }
    long count = 0;
    long refused = 0;
    for (auto _ : state) {
        // A pitch bend that changes on every message.
        const auto lsb = static_cast<std::uint8_t>(count & 0x7F);
        const auto msb = static_cast<std::uint8_t>((count >> 7) & 0x7F);
        if (!midi.OutShortMsgPORT({0xE0, lsb, msb, 0}, 0)) {
            ++refused;
        }
        if (++count % MessagesPerRecordClear == 0) {
            service.ClearRecords();
        }
    }
    if (refused != 0) {
        state.SkipWithError("the service refused a message");
    }
}
BENCHMARK(BM_OutShortMsgPORT);

} // namespace

} // namespace aerolyre
