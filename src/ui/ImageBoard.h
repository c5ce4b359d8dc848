// An image control: shows its bitmap unscaled from the top-left corner and reports the
// mouse. Every button captures the mouse; losing it before the release counts as a release,
// and so does a release that Qt hands to no widget of the board.
#pragma once

#include "ui/Canvas.h"
#include "ui/FrameUpdates.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace aerolyre {

class ImageBoard : public QWidget {
    Q_OBJECT
public:
    using MouseButtonEvent =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
    using MouseMoveEvent = std::function<void(Qt::KeyboardModifiers shift, int x, int y)>;

    explicit ImageBoard(QWidget* parent = nullptr);

    /// The bitmap; created white at the control's size when there is none yet.
    const QImage& Bitmap();
    /// Resizes the bitmap, keeping its pixels from the top-left; new pixels are white.
    void SetBitmapWidth(int width);
    void SetBitmapHeight(int height);
    /// The bitmap's canvas; what it draws is shown at the next repaint of the screen.
    Canvas& GetCanvas();
    /// Lets draw change the bitmap's pixels; the whole board is shown anew afterwards.
    void DrawOnBitmap(const std::function<void(QImage&)>& draw);

    MouseButtonEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseButtonEvent OnMouseUp;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The bitmap's size, or the control's (at least 1 x 1) while there is none.
    QSize BitmapSize() const;
    void EnsureBitmap();
    void Resize(QSize size);
    static QPoint PixelAt(QPointF position);
    void Press(QMouseEvent* event);
    /// Reports a release for every button held on the board that is no longer down.
    void ReleaseLost(Qt::MouseButtons stillDown);
    /// Watches the application's mouse events while a button is held on the board.
    void WatchReleases();

    bool FWatching = false;
    bool FCheckPending = false;

    QImage FBitmap;
    FrameUpdates FUpdates{*this};
    Canvas FCanvas;
    Qt::MouseButtons FHeld;
    QPoint FLastPos;
};

} // namespace aerolyre
