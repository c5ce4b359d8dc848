#include "ui/FrameUpdates.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace aerolyre {

namespace {

constexpr double DefaultRefreshHz = 60.0;

} // namespace

FrameUpdates::FrameUpdates(QWidget& widget) : FWidget(widget) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &FrameUpdates::Flush);
}

int FrameUpdates::FrameMs() const {
    const QScreen* screen = FWidget.screen();
    const double hz =
        screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate() : DefaultRefreshHz;
    // Rounded up: never more often than the screen shows frames.
    return std::max(1, static_cast<int>(std::ceil(1000.0 / hz)));
}

void FrameUpdates::Add(const QRect& area) {
    FPending |= area;
    if (FTimer.isActive()) {
        return;
    }
    const int frame = FrameMs();
    // Due now: at the next turn of the event loop, so that the changes one handler makes
    // (the lanes of a repaint, say) go to the screen together.
    const qint64 since = FSinceFlush.isValid() ? FSinceFlush.elapsed() : frame;
    FTimer.start(static_cast<int>(std::max<qint64>(0, frame - since)));
}

void FrameUpdates::Flush() {
    if (!FPending.isEmpty()) {
        FWidget.update(FPending);
    }
    FPending = QRect();
    FSinceFlush.restart();
}

} // namespace aerolyre
