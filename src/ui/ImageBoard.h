// An image control: shows its bitmap from the top-left corner and reports the mouse, and a tablet's
// pen in the same way. Every button captures the mouse; losing it before the release counts as a
// release, and so does a release that Qt hands to no widget of the board. With
// Qt::WA_AcceptTouchEvents set, each touch point is reported on its own, and Qt makes no mouse
// events of the touches. Sizes and positions are the window's logical pixels. The bitmap holds the
// window's device pixels (its devicePixelRatio is the window's), so that lines drawn on it stay
// sharp on a scaled desktop; at a ratio of 1 the two are the same.
#pragma once

#include "ui/Canvas.h"
#include "ui/FrameUpdates.h"
#include "ui/WindowMousePosition.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QTouchEvent;

namespace aerolyre {

/// What a touch point does.
enum class TouchPhase { Down, Move, Up };

class ImageBoard : public QWidget {
    Q_OBJECT
public:
    using MouseButtonEvent =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
    using MouseMoveEvent = std::function<void(Qt::KeyboardModifiers shift, int x, int y)>;
    using TouchPointEvent = std::function<void(TouchPhase phase, int id, int x, int y)>;

    explicit ImageBoard(QWidget* parent = nullptr);

    /// The bitmap, in device pixels; created white at the control's size when there is none
    /// yet. Its deviceIndependentSize() is the size set in logical pixels.
    const QImage& Bitmap();
    /// Resizes the bitmap to a width or height in logical pixels (at least 1, else
    /// std::invalid_argument), keeping its pixels from the top-left; new pixels are white.
    void SetBitmapWidth(int width);
    void SetBitmapHeight(int height);
    /// The bitmap's canvas, in logical pixels; what it draws is shown at the next repaint.
    Canvas& GetCanvas();
    /// Lets draw change the bitmap's pixels; the whole board is shown anew afterwards.
    void DrawOnBitmap(const std::function<void(QImage&)>& draw);
    /// Device pixels per logical pixel of the bitmap (the window's when it was made).
    qreal PixelRatio() const { return FRatio; }
    /// Re-creates the bitmap at ratio (above 0, else std::invalid_argument) with the same
    /// logical size, its picture scaled, then runs OnPixelRatioChange. Called by the board
    /// itself when its window moves to a screen of another scale.
    void SetPixelRatio(qreal ratio);

    /// While a handler runs for a pen: the pen's pressure, 0-1; none for the mouse.
    std::optional<double> PenPressure() const { return FPenPressure; }

    /// The bitmap was re-created at a new pixel ratio: its owner draws it afresh.
    std::function<void()> OnPixelRatioChange;
    MouseButtonEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseButtonEvent OnMouseUp;
    /// A touch point's press, move and release, by the point's id, in board pixels; only
    /// while the board accepts touch events. A point that the board loses (the touch is
    /// cancelled, or the board is hidden, blocked or deactivated) is released where it was last.
    TouchPointEvent OnTouch;
    /// A key goes down or up while the board has the keyboard focus: the key's XKB code (0 when
    /// unknown), Qt's key (with Shift's modifier bit while Shift is down), and whether it
    /// repeats a key held. True when the key played; else
    /// the window has it.
    std::function<bool(bool down, int scanCode, int qtKey, bool autoRepeat)> OnKey;
    /// The board lost the keyboard focus: another control or window took it.
    std::function<void()> OnFocusOut;
    /// The pointer left the board.
    std::function<void()> OnLeave;
    /// Unsets every handler above.
    void ClearHandlers();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    /// The bitmap's logical size, or the control's (at least 1 x 1) while there is none.
    QSize BitmapSize() const;
    void EnsureBitmap();
    void Resize(QSize size);
    /// Follows the window's ratio once it differs from the bitmap's.
    void FollowWindowRatio();
    /// The device pixels that cover a rectangle of the bitmap's device pixels, as logical
    /// pixels, rounded outwards.
    QRect LogicalCover(const QRect& device) const;
    static QPoint PixelAt(QPointF position);
    void Press(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
               QPointF position);
    void Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position);
    void Release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF position);
    /// Reports a release for every button held on the board that is no longer down.
    void ReleaseLost(Qt::MouseButtons stillDown);
    /// Watches the application's mouse events while a button is held on the board.
    void WatchReleases();
    void Touch(const QTouchEvent& event);
    /// Reports a release for every touch point held on the board.
    void ReleaseTouches();

    bool FWatching = false;
    bool FCheckPending = false;

    QImage FBitmap;
    /// The bitmap's size in logical pixels, exact also where the ratio is fractional.
    QSize FSize;
    qreal FRatio = 1.0;
    FrameUpdates FUpdates{*this};
    /// The mouse's fractional position, which Qt rounds on its way to the board.
    WindowMousePosition FWindowPosition;
    Canvas FCanvas;
    Qt::MouseButtons FHeld;
    QPoint FLastPos;
    std::optional<double> FPenPressure;
    /// The touch points held on the board, by id, at their last pixel.
    std::map<int, QPoint> FTouches;
};

} // namespace aerolyre
