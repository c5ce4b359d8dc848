// A mouse stream in real time: 8,000 moves a second for one second, each delivered when it
// is due while the event loop runs freely in between, as it does between the platform's
// input events. Counts how often the board and the status bar repaint the screen.
#include "BenchWindow.h"

#include "ui/ImageBoard.h"

#include <QGuiApplication>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <chrono>

namespace aerolyre {

namespace {

using Clock = std::chrono::steady_clock;
// 1 s / 8,000 = 125 us, so the due times 0, 125, ... 999,875 us give 8,000 moves per stream.
constexpr auto MoveInterval = std::chrono::microseconds(125);
constexpr auto StreamLength = std::chrono::seconds(1);

void BM_BoardStream8kHz(benchmark::State& state) {
    BenchWindow window;
    const QSize board = window.Form().ImgBoard->size();
    const double refresh = QGuiApplication::primaryScreen()->refreshRate();
    long moves = 0;
    long late = 0;
    long boardPaints = 0;
    long statusPaints = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        window.Press(QPoint(board.width() / 2, board.height() / 2));
        // Drains the press's own repaint before the baselines are read, so it is not counted as
        // the stream's.
        BenchWindow::ProcessPending();
        window.Service().ClearRecords();
        const long boardBefore = window.BoardPaints();
        const long statusBefore = window.StatusPaints();
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        // The schedule ends the loop, not the clock: when delivery falls behind, the remaining
        // moves are still sent and the stream lasts longer than a second.
        while (due < start + StreamLength) {
            const Clock::time_point now = Clock::now();
            if (now >= due) {
                // Late means more than one whole interval behind: a move due at 250 us counts when
                // sent at 380 us, but not at 370 us.
                if (now - due > MoveInterval) {
                    ++late;
                }
                const int x = static_cast<int>(moves % board.width());
                const int y = static_cast<int>((moves / 7) % board.height());
                window.Move(QPoint(x, y));
                ++moves;
                // Advances from the due time rather than from now, so a delay is caught up by
                // sending the overdue moves one per pass instead of lowering the rate.
                due += MoveInterval;
            }
            // Runs on every pass, with or without a move, so timers and repaints are handled
            // between moves.
            BenchWindow::ProcessPending();
        }
        // The measured length, not the nominal second, divides the counts below, which keeps the
        // rates right when the stream overruns.
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        boardPaints += window.BoardPaints() - boardBefore;
        statusPaints += window.StatusPaints() - statusBefore;
        window.Release(QPoint(board.width() / 2, board.height() / 2));
        BenchWindow::ProcessPending();
    }
    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    }
    state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(moves) / seconds);
    state.counters["late_moves"] = benchmark::Counter(static_cast<double>(late));
    state.counters["board_paints_per_s"] = benchmark::Counter(boardPaints / seconds);
    state.counters["status_paints_per_s"] = benchmark::Counter(statusPaints / seconds);
    // Paints per second over the screen's refresh rate: 120 paints a second at 60 Hz give 2 per
    // frame.
    state.counters["board_paints_per_frame"] = benchmark::Counter(boardPaints / seconds / refresh);
}
BENCHMARK(BM_BoardStream8kHz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace aerolyre
