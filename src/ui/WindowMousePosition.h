// The pointer's position as the window got it. Qt 6.4 hands a widget its mouse event at the
// window's position rounded to whole logical pixels; on a scaled desktop the window's own
// event still holds the fraction (at 2x a device pixel is half a logical one), so that a
// position can be floored to the logical pixel that holds it.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <optional>

class QMouseEvent;
class QWidget;

namespace aerolyre {

class WindowMousePosition : public QObject {
public:
    /// Watches the mouse events of window from now on, in the place of the window watched
    /// before; nullptr watches none.
    void Watch(QWindow* window);

    /// The position of event, which widget got, in widget's logical pixels: the window's
    /// own position of it where that is the one Qt rounded, else the event's position.
    QPointF Exact(const QWidget& widget, const QMouseEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> FWindow;
    /// The position of the window's last mouse event.
    std::optional<QPointF> FLast;
};

} // namespace aerolyre
