// Canvas::Rectangle against a pixel-by-pixel reading of its contract: columns x1..x2-1 and
// rows y1..y2-1, an outer ring Pen.Width wide in the pen colour (none for NoPen), the rest in
// the brush colour, nothing outside the box or the bitmap touched.
#include "ui/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace aerolyre {

namespace {

// It differs from both the pen and the brush colour, so a pixel painted by mistake, or one left
// unpainted, cannot pass for the right one.
constexpr QRgb Background = qRgb(0x12, 0x34, 0x56);
constexpr TColor PenColour = 0x00332211;   // red 11, green 22, blue 33
constexpr TColor BrushColour = 0x00DDDDDD; // the lanes' grey

struct Case {
    std::string name;
    int x1, y1, x2, y2;
    Qt::PenStyle style;
    int width;
};

// The reading that the canvas is held against, worked out for one pixel without drawing anything.
// The corners are put in order first, so ReversedCorners, 30,20 to 10,5, covers columns 10 to 29
// and rows 5 to 19.
QRgb Expected(const Case& c, int x, int y) {
    const int left = std::min(c.x1, c.x2);
    const int right = std::max(c.x1, c.x2); // exclusive
    const int top = std::min(c.y1, c.y2);
    const int bottom = std::max(c.y1, c.y2); // exclusive
    if (x < left || x >= right || y < top || y >= bottom) {
        return Background;
    }
    // A width of 0 still gives a ring of one pixel; only NoPen gives none.
    const int ring = c.style == Qt::NoPen ? 0 : std::max(1, c.width);
    // The distance to the nearest side, 0 on the outermost pixels. In a box of columns 4 to 7 it
    // is at most 1 across, so a ring of 3 takes every pixel and no brush colour is left.
    const int fromEdge = std::min({x - left, right - 1 - x, y - top, bottom - 1 - y});
    return fromEdge < ring ? ToQRgb(PenColour) : ToQRgb(BrushColour);
}

class CanvasRectangle : public ::testing::TestWithParam<Case> {};

TEST_P(CanvasRectangle, PaintsRingAndFillAndNothingElse) {
    const Case& c = GetParam();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Background);
    std::optional<QRect> reported;
    // Stays empty unless the canvas calls back, which tells "nothing reported" from "an empty
    // rectangle reported". A second call would overwrite the first.
    Canvas canvas(image, [&](const QRect& touched) { reported = touched; });
    canvas.Pen.Style = c.style;
    canvas.Pen.Width = c.width;
    canvas.Pen.Color = PenColour;
    canvas.Brush.Color = BrushColour;

    canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);

    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The count goes up for each wrong pixel, but only the first five are printed, so a
            // wholly wrong box does not flood the log.
            if (image.pixel(x, y) != Expected(c, x, y) && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                              << image.pixel(x, y) << ", expected " << Expected(c, x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // QRect's second corner is inclusive, hence the -1. EmptyBox, columns 10 to 9, thus has width
    // 0 and expects no report; ClippedOnEverySide is cut to the whole 40 by 30 bitmap.
    const QRect box = QRect(QPoint(std::min(c.x1, c.x2), std::min(c.y1, c.y2)),
                            QPoint(std::max(c.x1, c.x2) - 1, std::max(c.y1, c.y2) - 1))
                          .intersected(image.rect());
    if (box.isEmpty()) {
        EXPECT_FALSE(reported.has_value());
    } else {
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(*reported, box);
    }
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CanvasRectangle,
    ::testing::Values(Case{"Lane", 3, 0, 11, 30, Qt::SolidLine, 1},
                      Case{"WidePen", 2, 2, 20, 17, Qt::SolidLine, 3},
                      Case{"NoPenFillsAll", 5, 5, 15, 9, Qt::NoPen, 1},
                      Case{"ZeroWidthDrawsOnePixelRing", 1, 1, 9, 9, Qt::SolidLine, 0},
                      Case{"ThinnerThanTwoRingsIsAllPen", 4, 4, 8, 25, Qt::SolidLine, 3},
                      Case{"OneColumn", 7, 3, 8, 20, Qt::SolidLine, 1},
                      Case{"ReversedCorners", 30, 20, 10, 5, Qt::SolidLine, 1},
                      Case{"ClippedOnEverySide", -5, -4, 50, 40, Qt::SolidLine, 2},
                      Case{"ClippedRightAndBottom", 33, 22, 45, 35, Qt::SolidLine, 1},
                      Case{"WholeBitmap", 0, 0, 40, 30, Qt::SolidLine, 1},
                      Case{"EmptyBox", 10, 10, 10, 20, Qt::SolidLine, 1},
                      Case{"OutsideTheBitmap", 41, 0, 60, 30, Qt::SolidLine, 1}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

} // namespace

} // namespace aerolyre
