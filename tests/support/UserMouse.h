// The user's mouse as the window system reports it: presses, moves and releases to one
// window in that window's coordinates, with the buttons held and a clock that only the
// caller advances, so that a sequence of events replays alike, double clicks included.
#pragma once

#include <QPoint>
#include <Qt>

class QWindow;

namespace aerolyre {

class UserMouse {
public:
    /// Buttons a press or release may use.
    static constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                  Qt::BackButton};

    /// Each event is handled before these return, pending events included.
    void Press(QWindow* window, Qt::MouseButton button, QPoint at);
    void Move(QWindow* window, QPoint at);
    void Release(QWindow* window, Qt::MouseButton button, QPoint at);

    /// Lets ms milliseconds pass before the next event; two presses of a button closer in
    /// time than the double-click interval make a double click.
    void Wait(int ms);
    /// Lets enough time pass that the next press is no double click.
    void Rest();

    Qt::MouseButtons Held() const { return FHeld; }

private:
    void Send(QWindow* window, QPoint at, Qt::MouseButton button, int type);

    Qt::MouseButtons FHeld;
};

} // namespace aerolyre
