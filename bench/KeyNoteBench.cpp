// A note that a key chooses, from the computer's keys or a MIDI keyboard, through the window's
// handler to the recording service: a key down (bend, CC 11, note-on) and up (note-off). Set
// beside a move on the board (BoardMoveBench), it says whether a key's note reaches the port
// within the same period of the output as a pointer's move does.
#include "BenchWindow.h"
#include "FixedIterations.h"

#include <Qt>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace aerolyre {

namespace {

// The A key's place (XKB code 38): the C of Note's octave.
constexpr int KeyA = 38;
constexpr long StrokesPerRecordClear = 1 << 14;

// Four messages for a note: bend, CC 11, note-on; note-off.
void CheckSent(benchmark::State& state, BenchWindow& window, long sent, long notes) {
    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    } else if (sent != 4 * notes) {
        state.SkipWithError("a note did not send its bend, CC 11, note-on and note-off");
    }
    state.SetLabel("a key down and up");
}

void BM_ComputerKeyNote(benchmark::State& state) {
    StartOptions options;
    options.keys = true;
    BenchWindow window(options);
    window.Service().ClearRecords();
    long notes = 0;
    long sent = 0;
    for (auto _ : state) {
        window.Key(true, KeyA, Qt::Key_A);
        window.Key(false, KeyA, Qt::Key_A);
        if (++notes % StrokesPerRecordClear == 0) {
            sent += static_cast<long>(window.Service().Sent.size());
            window.Service().ClearRecords();
        }
    }
    sent += static_cast<long>(window.Service().Sent.size());
    CheckSent(state, window, sent, notes);
}
BENCHMARK(BM_ComputerKeyNote)->Apply(FixedIterationsFromEnvironment);

void BM_MidiKeyboardNote(benchmark::State& state) {
    BenchWindow window;
    window.Service().ClearRecords();
    constexpr std::array<std::uint8_t, 3> on{0x90, 60, 100};
    constexpr std::array<std::uint8_t, 3> off{0x80, 60, 0};
    long notes = 0;
    long sent = 0;
    for (auto _ : state) {
        window.Form().MidiIn(on);
        window.Form().MidiIn(off);
        if (++notes % StrokesPerRecordClear == 0) {
            sent += static_cast<long>(window.Service().Sent.size());
            window.Service().ClearRecords();
        }
    }
    sent += static_cast<long>(window.Service().Sent.size());
    CheckSent(state, window, sent, notes);
}
BENCHMARK(BM_MidiKeyboardNote)->Apply(FixedIterationsFromEnvironment);

} // namespace

} // namespace aerolyre
