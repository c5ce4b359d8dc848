/*
 * Notes each mouse position as the window gets it, before Qt passes the event to a widget, and
 * lets Exact turn that into the widget's coordinates. Exact is meant for use while the widget
 * handles the event, as the next one overwrites FLast.
 */
#include "ui/WindowMousePosition.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace aerolyre {

void WindowMousePosition::Watch(QWindow* window) {
    if (window == FWindow) {
        return;
    }
    // FWindow turns null when its window is destroyed, so the filter is not removed from a dead
    // object.
    if (FWindow) {
        FWindow->removeEventFilter(this);
    }
    FWindow = window;
    // A position from the former window means nothing in the new one's coordinates.
    FLast.reset();
    if (FWindow) {
        FWindow->installEventFilter(this);
    }
}

bool WindowMousePosition::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == FWindow) {
            FLast = static_cast<QMouseEvent*>(event)->position();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPointF WindowMousePosition::Exact(const QWidget& widget, const QMouseEvent& event) const {
    const QPointF given = event.position();
    if (!FLast || !FWindow || widget.window()->windowHandle() != FWindow) {
        return given;
    }
    // With the widget's origin at 40 and the window's position at 100.5, this gives 60.5; a
    // rounded 60 or 61 is within the half pixel allowed.
    const QPointF exact = *FLast - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    // An event that did not come through the window (sent to the widget itself) keeps its own.
    const bool rounded =
        std::abs(exact.x() - given.x()) <= 0.5 && std::abs(exact.y() - given.y()) <= 0.5;
    return rounded ? exact : given;
}

} // namespace aerolyre
