/*
 * Draws filled, outlined boxes and ellipses straight into a QImage's pixel rows, without a
 * painter. A call scales its logical corners to device pixels at the bitmap's present ratio, clips
 * the shape to the bitmap, writes pixels in the pen and brush set beforehand, and last reports the
 * touched device rectangle through the callback, which ImageBoard turns into a repaint. Pixels are
 * addressed as QRgb, so the bitmap must have 32 bits per pixel.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace aerolyre {

// The bitmap is held by reference and must outlive the canvas; its owner may assign a new image to
// it between drawings, as ImageBoard does on a resize.
Canvas::Canvas(QImage& image, std::function<void(const QRect&)> changed)
    : FImage(image), FChanged(std::move(changed)) {}

namespace {

// A logical coordinate or length as device pixels at the bitmap's ratio; exact at ratio 1.
int ToDevice(int logical, qreal ratio) {
    return ratio == 1.0 ? logical : static_cast<int>(std::lround(logical * ratio));
}

} // namespace

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    const qreal ratio = FImage.devicePixelRatio();
    // Corners are rounded, not widths, so boxes that abut in logical pixels still abut: at ratio
    // 1.5, columns 0-3 and 3-6 become 0-5 and 5-9.
    x1 = ToDevice(x1, ratio);
    y1 = ToDevice(y1, ratio);
    x2 = ToDevice(x2, ratio);
    y2 = ToDevice(y2, ratio);
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    const QRect touched = box.intersected(FImage.rect());
    if (touched.isEmpty()) {
        return;
    }
    const int ring =
        Pen.Style == Qt::NoPen ? 0 : std::max(1, ToDevice(std::max(1, Pen.Width), ratio));
    const QRect inside = box.adjusted(ring, ring, -ring, -ring);
    const QRgb pen = ToQRgb(Pen.Color);
    const QRgb brush = ToQRgb(Brush.Color);
    // Each pixel written once, straight into the bitmap: the first row of the ring and the
    // first row inside are filled, every other row is a copy of one of them. The lanes are
    // tall and narrow, and a painter filling them spends far more on each short row than on
    // its pixels.
    uchar* const bits = FImage.bits();
    const qsizetype stride = FImage.bytesPerLine();
    const auto row = [bits, stride](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const int left = touched.left();
    const int right = touched.right() + 1;
    const int top = touched.top();
    const int bottom = touched.bottom() + 1;
    // The inside is clipped to the touched part as half-open ranges. Rectangle(0, 0, 10, 6) with a
    // pen 2 wide at ratio 1 gives columns 2 to 8 and rows 2 to 4. A box too small for an inside
    // gets innerTop = innerBottom = bottom, so it is all pen.
    const int innerLeft = std::clamp(inside.left(), left, right);
    const int innerRight = std::clamp(inside.right() + 1, innerLeft, right);
    const int innerTop = inside.isValid() ? std::clamp(inside.top(), top, bottom) : bottom;
    const int innerBottom =
        inside.isValid() ? std::clamp(inside.bottom() + 1, innerTop, bottom) : bottom;
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
    // The model row must lie outside from..to, as memcpy may not overlap; callers start one row
    // past it.
    const auto copyRows = [&](const QRgb* model, int from, int to) {
        for (int y = from; y < to; ++y) {
            std::memcpy(row(y) + left, model, rowBytes);
        }
    };

    const QRgb* edgeRow = nullptr;
    for (const int first : {top, innerBottom}) {
        const int last = first == top ? innerTop : bottom;
        if (first >= last) {
            continue;
        }
        if (edgeRow == nullptr) {
            QRgb* line = row(first);
            std::fill(line + left, line + right, pen);
            edgeRow = line + left;
            copyRows(edgeRow, first + 1, last);
        } else {
            copyRows(edgeRow, first, last);
        }
    }
    if (innerTop < innerBottom) {
        QRgb* line = row(innerTop);
        std::fill(line + left, line + innerLeft, pen);
        std::fill(line + innerLeft, line + innerRight, brush);
        std::fill(line + innerRight, line + right, pen);
        copyRows(line + left, innerTop + 1, innerBottom);
    }
    FChanged(touched);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    const qreal ratio = FImage.devicePixelRatio();
    x1 = ToDevice(x1, ratio);
    y1 = ToDevice(y1, ratio);
    x2 = ToDevice(x2, ratio);
    y2 = ToDevice(y2, ratio);
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (x2 - x1 < 1 || y2 - y1 < 1) {
        return;
    }
    // In pixel-centre coordinates: pixel x has its centre at x.
    const double cx = (x1 + x2 - 1) / 2.0;
    const double cy = (y1 + y2 - 1) / 2.0;
    const double rx = (x2 - x1 - 1) / 2.0;
    const double ry = (y2 - y1 - 1) / 2.0;
    const double half =
        Pen.Style == Qt::NoPen ? 0.0 : std::max(1, ToDevice(std::max(1, Pen.Width), ratio)) / 2.0;
    // The stroke lies half on each side of that ellipse: a pen 1 wide on radius 4.5 covers radii 4
    // to 5. With NoPen both ellipses coincide.
    const double outerX = rx + half;
    const double outerY = ry + half;
    const double innerX = rx - half;
    const double innerY = ry - half;
    const bool hasInside = innerX > 0.0 && innerY > 0.0;
    const QRgb pen = ToQRgb(Pen.Color);
    const QRgb brush = ToQRgb(Brush.Color);

    const QRect reach = QRect(QPoint(static_cast<int>(std::floor(cx - outerX)),
                                     static_cast<int>(std::floor(cy - outerY))),
                              QPoint(static_cast<int>(std::ceil(cx + outerX)),
                                     static_cast<int>(std::ceil(cy + outerY))))
                            .intersected(FImage.rect());
    if (reach.isEmpty()) {
        return;
    }
    const auto inEllipse = [](double dx, double dy, double ax, double ay) {
        return (dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1.0;
    };
    for (int y = reach.top(); y <= reach.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FImage.scanLine(y));
        for (int x = reach.left(); x <= reach.right(); ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            // A box one pixel wide or high without a pen has a zero outer radius; testing that
            // first keeps inEllipse from dividing by zero.
            if (outerX <= 0.0 || outerY <= 0.0 || !inEllipse(dx, dy, outerX, outerY)) {
                continue;
            }
            const bool inside = hasInside && inEllipse(dx, dy, innerX, innerY);
            line[x] = (inside || half == 0.0) ? brush : pen;
        }
    }
    // This is the clipped bounding box, corners included, so it can cover pixels that were not
    // written.
    FChanged(reach);
}

} // namespace aerolyre
