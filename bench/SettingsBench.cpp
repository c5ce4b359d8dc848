// The settings sequence: all notes off, program change, RPN 0/0 and the centred bend on the
// recording service, and the voice's name.
#include "BenchWindow.h"

#include <benchmark/benchmark.h>

namespace aerolyre {

namespace {

constexpr long RunsPerRecordClear = 1 << 14;
constexpr long MessagesPerSequence = 6;

void BM_ChangeOption(benchmark::State& state) {
    BenchWindow window;
    window.Service().ClearRecords();
    long runs = 0;
    long sent = 0;
    for (auto _ : state) {
        window.Form().ChangeOption();
        if (++runs % RunsPerRecordClear == 0) {
            sent += static_cast<long>(window.Service().Sent.size());
            window.Service().ClearRecords();
        }
    }
    sent += static_cast<long>(window.Service().Sent.size());
    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    } else if (sent != MessagesPerSequence * runs) {
        state.SkipWithError("a run did not send the whole settings sequence");
    }
}
BENCHMARK(BM_ChangeOption);

} // namespace

} // namespace aerolyre
