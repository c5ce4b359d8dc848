// The screen repaint that a frame of fast playing costs: the moves of one 60 Hz frame of an
// 8 kHz mouse are played untimed, then the frame's repaint of the board and the status bar
// is timed. Divided by the moves, it is each move's share of the screen work.
#include "BenchWindow.h"

#include "ui/ImageBoard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace aerolyre {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int MovesPerFrame = 8000 / 60;
// Longer than any frame, so that the repaint asked for is due.
constexpr auto FrameWait = std::chrono::milliseconds(20);

void BM_BoardFrame(benchmark::State& state) {
    BenchWindow window;
    const QSize board = window.Form().ImgBoard->size();
    window.Press(QPoint(board.width() / 2, board.height() / 2));
    BenchWindow::ProcessPending();
    const long boardBefore = window.BoardPaints();
    const long statusBefore = window.StatusPaints();
    long moves = 0;
    Clock::duration painting{};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < MovesPerFrame; ++i, ++moves) {
            // A sweep over the board, as a quick gesture makes one.
            window.Move(QPoint(static_cast<int>(moves * 3 % board.width()),
                               static_cast<int>(moves % board.height())));
        }
        std::this_thread::sleep_for(FrameWait);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        BenchWindow::ProcessPending();
        painting += Clock::now() - start;
        window.Service().ClearRecords();
    }
    window.Release(QPoint(board.width() / 2, board.height() / 2));
    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["board_paints_per_frame"] =
        benchmark::Counter((window.BoardPaints() - boardBefore) / frames);
    state.counters["status_paints_per_frame"] =
        benchmark::Counter((window.StatusPaints() - statusBefore) / frames);
    state.counters["share_per_move_ns"] = benchmark::Counter(
        std::chrono::duration<double, std::nano>(painting).count() / static_cast<double>(moves));
}
BENCHMARK(BM_BoardFrame)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace aerolyre
