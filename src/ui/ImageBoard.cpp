#include "ui/ImageBoard.h"

#include "ui/HandlerBoundary.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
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
    : QWidget(parent),
      FCanvas(FBitmap, [this](const QRect& touched) { FUpdates.Add(LogicalCover(touched)); }) {
    // Moves without a button reach the handler too, as the handler decides what they mean.
    setMouseTracking(true);
    // The screen the window will open on; once it is shown, its own.
    FRatio = devicePixelRatioF();
}

namespace {

// The device pixels of a logical size at a ratio, at least one each way.
QSize DeviceSize(QSize logical, qreal ratio) {
    return QSize(std::max(1, static_cast<int>(std::lround(logical.width() * ratio))),
                 std::max(1, static_cast<int>(std::lround(logical.height() * ratio))));
}

[[noreturn]] void NoMemory(QSize device) {
    throw std::runtime_error("Not enough memory for a bitmap of " + std::to_string(device.width()) +
                             " x " + std::to_string(device.height()) + " pixels");
}

} // namespace

QSize ImageBoard::BitmapSize() const {
    return FBitmap.isNull() ? size().expandedTo(QSize(1, 1)) : FSize;
}

QRect ImageBoard::LogicalCover(const QRect& device) const {
    if (FRatio == 1.0) {
        return device;
    }
    const auto floored = [this](int v) { return static_cast<int>(std::floor(v / FRatio)); };
    const auto ceiled = [this](int v) { return static_cast<int>(std::ceil(v / FRatio)); };
    return QRect(QPoint(floored(device.left()), floored(device.top())),
                 QPoint(ceiled(device.right() + 1) - 1, ceiled(device.bottom() + 1) - 1));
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
    const QSize device = DeviceSize(size, FRatio);
    if (!FBitmap.isNull() && FSize == size && FBitmap.size() == device) {
        return;
    }
    QImage resized(device, QImage::Format_RGB32);
    if (resized.isNull()) {
        NoMemory(device);
    }
    resized.setDevicePixelRatio(FRatio);
    // Row by row rather than through a painter: this runs on every step of a window resize.
    const int keepWidth = std::min(FBitmap.width(), device.width());
    const int keepHeight = std::min(FBitmap.height(), device.height());
    constexpr QRgb White = 0xFFFFFFFF;
    for (int y = 0; y < device.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(resized.scanLine(y));
        int kept = 0;
        if (y < keepHeight) {
            const auto* old = reinterpret_cast<const QRgb*>(FBitmap.constScanLine(y));
            std::copy(old, old + keepWidth, row);
            kept = keepWidth;
        }
        std::fill(row + kept, row + device.width(), White);
    }
    FBitmap = std::move(resized);
    FSize = size;
    update();
}

void ImageBoard::SetPixelRatio(qreal ratio) {
    if (!(ratio > 0.0)) {
        throw std::invalid_argument("Invalid pixel ratio " + std::to_string(ratio));
    }
    if (ratio == FRatio) {
        return;
    }
    FRatio = ratio;
    if (FBitmap.isNull()) {
        return;
    }
    const QSize device = DeviceSize(FSize, ratio);
    QImage scaled(device, QImage::Format_RGB32);
    if (scaled.isNull()) {
        NoMemory(device);
    }
    scaled.setDevicePixelRatio(ratio);
    // Until the owner draws it afresh, the old picture stands in at the new ratio.
    {
        QPainter painter(&scaled);
        if (!painter.isActive()) {
            throw std::runtime_error("Cannot paint on a bitmap of " +
                                     std::to_string(device.width()) + " x " +
                                     std::to_string(device.height()) + " pixels");
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(FSize)), FBitmap);
    }
    FBitmap = std::move(scaled);
    update();
    if (OnPixelRatioChange) {
        RunHandler([this] { OnPixelRatioChange(); });
    }
}

void ImageBoard::FollowWindowRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio != FRatio) {
        SetPixelRatio(ratio);
    }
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
    const QRect area = event->rect().intersected(QRect(QPoint(0, 0), FSize));
    // The bitmap's device pixels that lie under the logical area: one to one on the screen.
    const QRectF source(area.x() * FRatio, area.y() * FRatio, area.width() * FRatio,
                        area.height() * FRatio);
    painter.drawImage(QRectF(area), FBitmap, source);
}

// The logical pixel that holds a position: a fractional position (on a scaled desktop, where
// a device pixel is a fraction of a logical one, or from a pen) belongs to the pixel it lies
// in, not to the nearest pixel corner. Qt gives the position in logical pixels.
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
    Press(event->button(), event->buttons(), event->modifiers(),
          FWindowPosition.Exact(*this, *event));
}

// The second press of a double click arrives as a double click: it is a press all the same.
void ImageBoard::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(event->button(), event->buttons(), event->modifiers(),
          FWindowPosition.Exact(*this, *event));
}

void ImageBoard::mouseMoveEvent(QMouseEvent* event) {
    Move(event->buttons(), event->modifiers(), FWindowPosition.Exact(*this, *event));
}

void ImageBoard::mouseReleaseEvent(QMouseEvent* event) {
    Release(event->button(), event->modifiers(), FWindowPosition.Exact(*this, *event));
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
    // The window opened on, or moved to, a screen whose scale may differ.
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        FWindowPosition.Watch(window()->windowHandle());
        RunHandler([this] { FollowWindowRatio(); });
        break;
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
            if (OnTouch) {
                RunHandler([&] { OnTouch(TouchPhase::Down, id, at.x(), at.y()); });
            }
            break;
        case QEventPoint::Updated:
            if (const auto held = FTouches.find(id); held != FTouches.end()) {
                held->second = at;
                if (OnTouch) {
                    RunHandler([&] { OnTouch(TouchPhase::Move, id, at.x(), at.y()); });
                }
            }
            break;
        case QEventPoint::Released:
            // A point already reported released (the board lost it) is not reported again.
            if (FTouches.erase(id) > 0 && OnTouch) {
                RunHandler([&] { OnTouch(TouchPhase::Up, id, at.x(), at.y()); });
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
        if (OnTouch) {
            RunHandler(
                [&] { OnTouch(TouchPhase::Up, touch.first, touch.second.x(), touch.second.y()); });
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

namespace {

// Qt's key with Shift's modifier bit when Shift is down.
int KeyWithShift(const QKeyEvent& event) {
    return event.key() | static_cast<int>(event.modifiers() & Qt::ShiftModifier);
}

} // namespace

void ImageBoard::keyPressEvent(QKeyEvent* event) {
    bool played = false;
    if (OnKey) {
        RunHandler([&] {
            played = OnKey(true, static_cast<int>(event->nativeScanCode()), KeyWithShift(*event),
                           event->isAutoRepeat());
        });
    }
    event->setAccepted(played);
}

void ImageBoard::keyReleaseEvent(QKeyEvent* event) {
    bool played = false;
    if (OnKey) {
        RunHandler([&] {
            played = OnKey(false, static_cast<int>(event->nativeScanCode()), KeyWithShift(*event),
                           event->isAutoRepeat());
        });
    }
    event->setAccepted(played);
}

void ImageBoard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (OnFocusOut) {
        RunHandler([this] { OnFocusOut(); });
    }
}

void ImageBoard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (OnLeave) {
        RunHandler([this] { OnLeave(); });
    }
}

void ImageBoard::ClearHandlers() {
    OnKey = nullptr;
    OnFocusOut = nullptr;
    OnLeave = nullptr;
    OnPixelRatioChange = nullptr;
    OnMouseDown = nullptr;
    OnMouseMove = nullptr;
    OnMouseUp = nullptr;
    OnTouch = nullptr;
}

} // namespace aerolyre
