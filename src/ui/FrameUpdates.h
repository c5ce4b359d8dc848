// Repaints a widget at most once per frame of its screen. A fast mouse reports far more
// moves than the screen shows frames; the areas asked for in between are gathered and
// painted together. A change after a quiet frame is painted at the next turn of the event
// loop, so nothing waits for a frame.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

namespace aerolyre {

class FrameUpdates : public QObject {
public:
    /// widget must outlive this object; a member of the widget does.
    explicit FrameUpdates(QWidget& widget);

    /// Asks for area of the widget to be repainted, now or at the next frame.
    void Add(const QRect& area);

private:
    int FrameMs() const;
    void Flush();

    QWidget& FWidget;
    QRect FPending;
    QTimer FTimer;
    QElapsedTimer FSinceFlush;
};

} // namespace aerolyre
