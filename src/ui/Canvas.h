// Drawing on a bitmap with a pen and a brush that stay set between calls. Coordinates and
// the pen's width are logical pixels; a bitmap whose devicePixelRatio is above 1 gets each
// of them as that many device pixels, so a drawing at ratio 2 is the same shape, sharper.
#pragma once

#include "ui/Color.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace aerolyre {

struct TPen {
    Qt::PenStyle Style = Qt::SolidLine; ///< Qt::NoPen draws no outline; any other draws solid
    TColor Color = 0;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

class Canvas {
public:
    /// changed is told which of the bitmap's device pixels each drawing touched.
    Canvas(QImage& image, std::function<void(const QRect&)> changed);

    TPen Pen;
    TBrush Brush;

    /// Covers columns x1..x2-1 and rows y1..y2-1: an outer ring Pen.Width pixels wide in the
    /// pen colour, the rest in the brush colour. Pixels outside the bitmap are left alone.
    /// At ratio r the device box runs from round(x1 * r) to round(x2 * r), the ring is
    /// round(Pen.Width * r) wide (at least 1).
    void Rectangle(int x1, int y1, int x2, int y2);
    /// The ellipse through the centres of the border pixels of the same box, outlined with
    /// a stroke Pen.Width wide centred on it and filled inside with the brush colour.
    /// Touches each pixel at most once and allocates nothing.
    void Ellipse(int x1, int y1, int x2, int y2);

private:
    QImage& FImage;
    std::function<void(const QRect&)> FChanged;
};

} // namespace aerolyre
