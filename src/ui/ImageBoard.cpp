#include "ui/ImageBoard.h"

#include "ui/HandlerBoundary.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace aerolyre {

ImageBoard::ImageBoard(QWidget* parent)
    : QWidget(parent), FCanvas(FBitmap, [this](const QRect& touched) { FUpdates.Add(touched); }) {
    // Moves without a button reach the handler too, as the handler decides what they mean.
    setMouseTracking(true);
}

QSize ImageBoard::BitmapSize() const {
    return FBitmap.isNull() ? size().expandedTo(QSize(1, 1)) : FBitmap.size();
}

void ImageBoard::EnsureBitmap() {
    if (FBitmap.isNull()) {
        Resize(BitmapSize());
    }
}

const QImage& ImageBoard::Bitmap() {
    EnsureBitmap();
    return FBitmap;
}

Canvas& ImageBoard::GetCanvas() {
    EnsureBitmap();
    return FCanvas;
}

// Without a bitmap yet, the one at the control's size is created at the new size at once.
void ImageBoard::SetBitmapWidth(int width) {
    Resize(QSize(width, BitmapSize().height()));
}

void ImageBoard::SetBitmapHeight(int height) {
    Resize(QSize(BitmapSize().width(), height));
}

void ImageBoard::Resize(QSize size) {
    if (size.width() < 1 || size.height() < 1) {
        throw std::invalid_argument("Invalid bitmap size " + std::to_string(size.width()) + " x " +
                                    std::to_string(size.height()));
    }
    if (FBitmap.size() == size) {
        return;
    }
    QImage resized(size, QImage::Format_RGB32);
    if (resized.isNull()) {
        throw std::runtime_error("Not enough memory for a bitmap of " +
                                 std::to_string(size.width()) + " x " +
                                 std::to_string(size.height()) + " pixels");
    }
    // Row by row rather than through a painter: this runs on every step of a window resize.
    const int keepWidth = std::min(FBitmap.width(), size.width());
    const int keepHeight = std::min(FBitmap.height(), size.height());
    constexpr QRgb White = 0xFFFFFFFF;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(resized.scanLine(y));
        int kept = 0;
        if (y < keepHeight) {
            const auto* old = reinterpret_cast<const QRgb*>(FBitmap.constScanLine(y));
            std::copy(old, old + keepWidth, row);
            kept = keepWidth;
        }
        std::fill(row + kept, row + size.width(), White);
    }
    FBitmap = std::move(resized);
    update();
}

void ImageBoard::DrawOnBitmap(const std::function<void(QImage&)>& draw) {
    EnsureBitmap();
    draw(FBitmap);
    update();
}

void ImageBoard::paintEvent(QPaintEvent* event) {
    if (FBitmap.isNull()) {
        return;
    }
    QPainter painter(this);
    const QRect area = event->rect().intersected(FBitmap.rect());
    painter.drawImage(area.topLeft(), FBitmap, area);
}

// The pixel that holds a position: a fractional position (under a scale factor, or from a
// pen) belongs to the pixel it lies in, not to the nearest pixel corner.
QPoint ImageBoard::PixelAt(QPointF position) {
    return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

void ImageBoard::Press(Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers, QPointF position) {
    ReleaseLost(buttons | button);
    FHeld |= button;
    WatchReleases();
    FLastPos = PixelAt(position);
    if (OnMouseDown) {
        RunHandler([&] { OnMouseDown(button, modifiers, FLastPos.x(), FLastPos.y()); });
    }
}

void ImageBoard::Move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position) {
    ReleaseLost(buttons);
    FLastPos = PixelAt(position);
    if (OnMouseMove) {
        RunHandler([&] { OnMouseMove(modifiers, FLastPos.x(), FLastPos.y()); });
    }
}

void ImageBoard::Release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                         QPointF position) {
    // A release whose press the board did not see, or whose release it already reported
    // when it lost the mouse, is not reported again.
    if (!(FHeld & button)) {
        return;
    }
    FHeld &= ~button;
    WatchReleases();
    FLastPos = PixelAt(position);
    if (OnMouseUp) {
        RunHandler([&] { OnMouseUp(button, modifiers, FLastPos.x(), FLastPos.y()); });
    }
}

void ImageBoard::mousePressEvent(QMouseEvent* event) {
    Press(event->button(), event->buttons(), event->modifiers(), event->position());
}

// The second press of a double click arrives as a double click: it is a press all the same.
void ImageBoard::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(event->button(), event->buttons(), event->modifiers(), event->position());
}

void ImageBoard::mouseMoveEvent(QMouseEvent* event) {
    Move(event->buttons(), event->modifiers(), event->position());
}

void ImageBoard::mouseReleaseEvent(QMouseEvent* event) {
    Release(event->button(), event->modifiers(), event->position());
}

// A pen plays as the mouse does, and its pressure is known while its handlers run. Taking
// the event here keeps Qt from making a mouse event of it as well.
void ImageBoard::tabletEvent(QTabletEvent* event) {
    FPenPressure = event->pressure();
    switch (event->type()) {
    case QEvent::TabletPress:
        Press(event->button(), event->buttons(), event->modifiers(), event->position());
        break;
    case QEvent::TabletMove:
        Move(event->buttons(), event->modifiers(), event->position());
        break;
    case QEvent::TabletRelease:
        Release(event->button(), event->modifiers(), event->position());
        break;
    default:
        break;
    }
    FPenPressure.reset();
    event->accept();
}

bool ImageBoard::event(QEvent* event) {
    switch (event->type()) {
    // The release of a held button will not reach the board after these.
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        ReleaseLost(Qt::NoButton);
        ReleaseTouches();
        break;
    // Taken here, so that Qt makes no mouse events of them.
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        Touch(*static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    case QEvent::TouchCancel:
        ReleaseTouches();
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void ImageBoard::Touch(const QTouchEvent& event) {
    for (const QEventPoint& point : event.points()) {
        const int id = point.id();
        const QPoint at = PixelAt(point.position());
        switch (point.state()) {
        case QEventPoint::Pressed:
            FTouches[id] = at;
            if (OnTouchDown) {
                RunHandler([&] { OnTouchDown(id, at.x(), at.y()); });
            }
            break;
        case QEventPoint::Updated:
            if (const auto held = FTouches.find(id); held != FTouches.end()) {
                held->second = at;
                if (OnTouchMove) {
                    RunHandler([&] { OnTouchMove(id, at.x(), at.y()); });
                }
            }
            break;
        case QEventPoint::Released:
            // A point already reported released (the board lost it) is not reported again.
            if (FTouches.erase(id) > 0 && OnTouchUp) {
                RunHandler([&] { OnTouchUp(id, at.x(), at.y()); });
            }
            break;
        default:
            break;
        }
    }
}

void ImageBoard::ReleaseTouches() {
    const std::map<int, QPoint> held = std::exchange(FTouches, {});
    for (const auto& touch : held) {
        if (OnTouchUp) {
            RunHandler([&] { OnTouchUp(touch.first, touch.second.x(), touch.second.y()); });
        }
    }
}

// Qt gives a release to no widget when the press that would have captured the mouse did not
// start the hold: a button went down while another was already held across a modal dialog
// or another window, or a popup opened meanwhile. Every mouse event still enters the
// application at its window and carries the buttons that are down, so the board looks there
// and, once the event has gone wherever Qt sends it, reports the releases it did not see.
void ImageBoard::WatchReleases() {
    const bool watch = FHeld != Qt::NoButton;
    if (watch == FWatching) {
        return;
    }
    FWatching = watch;
    if (watch) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool ImageBoard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (watched->isWindowType() && event->spontaneous() && !FCheckPending &&
            (FHeld & ~static_cast<QMouseEvent*>(event)->buttons())) {
            FCheckPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FCheckPending = false;
                    ReleaseLost(QGuiApplication::mouseButtons());
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ImageBoard::ReleaseLost(Qt::MouseButtons stillDown) {
    // Every button Qt knows plays, the extra ones too.
    for (unsigned bit = Qt::LeftButton; bit != 0 && bit <= Qt::MaxMouseButton; bit <<= 1) {
        const auto button = static_cast<Qt::MouseButton>(bit);
        if ((FHeld & button) && !(stillDown & button)) {
            FHeld &= ~button;
            WatchReleases();
            if (OnMouseUp) {
                RunHandler([&] { OnMouseUp(button, Qt::NoModifier, FLastPos.x(), FLastPos.y()); });
            }
        }
    }
}

} // namespace aerolyre
