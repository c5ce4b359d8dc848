// Entry point of the window and MIDI benchmarks: the real application object on Qt's
// offscreen platform, so that nothing needs a display.
#include "app/TApplication.h"
#include "support/PrivateConfigHome.h"
#include "ui/HandlerBoundary.h"

#include <benchmark/benchmark.h>

using namespace aerolyre;

namespace {

QtMessageHandler PreviousHandler = nullptr;

// The offscreen platform warns on every minimum-size change of the window, which the repaint
// makes; the warning says nothing about the program.
void QuietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    if (text == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    if (PreviousHandler != nullptr) {
        PreviousHandler(type, context, text);
    }
}

} // namespace

int main(int argc, char** argv) {
    const PrivateConfigHome config;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PreviousHandler = qInstallMessageHandler(QuietOffscreenWarnings);
    TApplication application(argc, argv, &ShowEscapedException);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
