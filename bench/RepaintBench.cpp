// One repaint of the lanes (the window's resize handler) at the layout's size and at 4K,
// beside a plain fill of an image of the bitmap's size: the least any repaint can cost.
#include "BenchWindow.h"

#include "ui/ImageBoard.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace aerolyre {

namespace {

/// Shows the window with the given client size and returns the board bitmap's size.
QSize ShowAt(BenchWindow& window, int width, int height) {
    window.Form().resize(width, height);
    BenchWindow::ProcessPending();
    if (window.Form().size() != QSize(width, height)) {
        throw std::runtime_error("the window did not take the size asked for");
    }
    return window.Form().ImgBoard->Bitmap().size();
}

void BM_Repaint(benchmark::State& state) {
    BenchWindow window;
    const QSize bitmap =
        ShowAt(window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        window.Form().FormResize(&window.Form());
    }
    BenchWindow::ProcessPending();
    if (!window.Errors().empty()) {
        state.SkipWithError(window.Errors().front().toStdString().c_str());
    }
    state.counters["pixels"] = benchmark::Counter(bitmap.width() * bitmap.height());
}

void BM_PlainFill(benchmark::State& state) {
    QSize bitmap;
    {
        BenchWindow window;
        bitmap = ShowAt(window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    }
    QImage image(bitmap, QImage::Format_RGB32);
    if (image.isNull()) {
        state.SkipWithError("no memory for the image");
        return;
    }
    for (auto _ : state) {
        image.fill(qRgb(0xDD, 0xDD, 0xDD));
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(bitmap.width() * bitmap.height());
}

BENCHMARK(BM_Repaint)
    ->ArgNames({"w", "h"})
    ->Args({994, 452})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFill)
    ->ArgNames({"w", "h"})
    ->Args({994, 452})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace aerolyre
