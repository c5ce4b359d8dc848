// One move on the board while the button is held: pitch bend, CC 11, the trail dot and the
// status line, through the application object and the window's handler to the recording
// service. The event loop turns once per 60 Hz frame of an 8 kHz mouse; the screen repaint
// that a frame costs is measured apart (BoardFrameBench).
#include "BenchWindow.h"
#include "FixedIterations.h"

#include "ui/ImageBoard.h"

#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace aerolyre {

namespace {

// A gaming mouse reports 8,000 moves a second; a 60 Hz screen shows 60 frames.
constexpr int MovesPerSecond = 8000;
constexpr int FramesPerSecond = 60;
constexpr int MovesPerFrame = MovesPerSecond / FramesPerSecond;
// The recording service keeps every message; it is emptied now and then.
constexpr long MovesPerRecordClear = 1 << 16;

/// A closed path over the whole board, so that bend, expression and the status line change
/// on every move.
std::vector<QPoint> PathOver(QSize board, int points) {
    std::vector<QPoint> path;
    path.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double t = 2.0 * std::numbers::pi * i / points;
        path.emplace_back(static_cast<int>((board.width() - 1) * (0.5 + 0.5 * std::sin(3.0 * t))),
                          static_cast<int>((board.height() - 1) * (0.5 + 0.5 * std::cos(2.0 * t))));
    }
    return path;
}

void BM_BoardMove(benchmark::State& state) {
    BenchWindow window;
    const bool draw = state.range(0) != 0;
    window.Form().CBDraw->setChecked(draw);
    const std::vector<QPoint> path = PathOver(window.Form().ImgBoard->size(), 4096);
    window.Press(path.front());
    BenchWindow::ProcessPending();
    window.Service().ClearRecords();
    const long paintsBefore = window.BoardPaints();

    long moves = 0;
    long sent = 0;
    for (auto _ : state) {
        window.Move(path[static_cast<std::size_t>(moves) % path.size()]);
        ++moves;
        if (moves % MovesPerFrame == 0) {
            BenchWindow::ProcessPending();
        }
        if (moves % MovesPerRecordClear == 0) {
            sent += static_cast<long>(window.Service().Sent.size());
            window.Service().ClearRecords();
        }
    }
    sent += static_cast<long>(window.Service().Sent.size());
    const long paints = window.BoardPaints() - paintsBefore;
    window.Release(path.front());

    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    } else if (sent != 2 * moves) {
        state.SkipWithError("a move did not send its bend and CC 11");
    }
    state.counters["board_paints_per_move"] =
        benchmark::Counter(static_cast<double>(paints) / static_cast<double>(moves));
    state.SetLabel(draw ? "Draw ticked" : "Draw unticked");
}
BENCHMARK(BM_BoardMove)->ArgName("draw")->Arg(1)->Arg(0)->Apply(FixedIterationsFromEnvironment);

} // namespace

} // namespace aerolyre
