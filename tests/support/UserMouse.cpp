#include "support/UserMouse.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest> // qt_handleMouseEvent, Qt's entry for the window system's mouse events
#include <QWindow>

namespace aerolyre {

namespace {

// One clock for the whole process: Qt remembers the time of the last press across windows.
int Clock = 1000;

} // namespace

void UserMouse::Press(QWindow* window, Qt::MouseButton button, QPoint at) {
    FHeld |= button;
    Send(window, at, button, QEvent::MouseButtonPress);
}

void UserMouse::Move(QWindow* window, QPoint at) {
    Send(window, at, Qt::NoButton, QEvent::MouseMove);
}

void UserMouse::Release(QWindow* window, Qt::MouseButton button, QPoint at) {
    FHeld &= ~button;
    Send(window, at, button, QEvent::MouseButtonRelease);
}

void UserMouse::Wait(int ms) {
    Clock += ms;
}

void UserMouse::Rest() {
    Clock += 10000;
}

void UserMouse::Send(QWindow* window, QPoint at, Qt::MouseButton button, int type) {
    ++Clock;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), FHeld, button,
                        static_cast<QEvent::Type>(type), Qt::NoModifier, Clock);
    QCoreApplication::processEvents();
}

} // namespace aerolyre
