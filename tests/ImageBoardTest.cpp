// The board's bitmap under resizing: pixels are kept from the top-left corner, pixels that
// are new are white, and a board without a bitmap gets a white one.
#include "ui/ImageBoard.h"
#include "ui/Color.h"

#include <gtest/gtest.h>

#include <string>

namespace aerolyre {

namespace {

constexpr int OldWidth = 40;
constexpr int OldHeight = 30;

struct ResizeCase {
    std::string name;
    int width;
    int height;
};

// Two overlapping boxes in different colours, reaching the right and bottom edges, so that
// a misplaced or missing row or column shows.
QImage Draw(ImageBoard& board) {
    board.resize(OldWidth, OldHeight);
    Canvas& canvas = board.GetCanvas();
    canvas.Pen.Style = Qt::SolidLine;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = 0x00332211;
    canvas.Brush.Color = 0x00DDDDDD;
    canvas.Rectangle(3, 2, OldWidth, OldHeight);
    canvas.Brush.Color = 0x00102030;
    canvas.Rectangle(OldWidth - 9, OldHeight - 7, OldWidth, OldHeight);
    return board.Bitmap().copy();
}

TEST(ImageBoardBitmap, ResizingKeepsPixelsFromTheTopLeftAndAddsWhite) {
    for (const ResizeCase& c :
         {ResizeCase{"wider and taller", 57, 41}, ResizeCase{"narrower and shorter", 23, 11},
          ResizeCase{"wider and shorter", 64, 9}, ResizeCase{"narrower and taller", 7, 50},
          ResizeCase{"one pixel", 1, 1}}) {
        SCOPED_TRACE(c.name);
        ImageBoard board;
        const QImage before = Draw(board);
        board.SetBitmapWidth(c.width);
        board.SetBitmapHeight(c.height);
        const QImage& after = board.Bitmap();
        ASSERT_EQ(after.size(), QSize(c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool kept = x < OldWidth && y < OldHeight;
                const QRgb expected = kept ? before.pixel(x, y) : ToQRgb(clWhite);
                wrong += after.pixel(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageBoardBitmap, ABoardWithoutBitmapGetsAWhiteOne) {
    ImageBoard board;
    board.resize(OldWidth, OldHeight);
    board.SetBitmapHeight(12);
    const QImage& bitmap = board.Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(OldWidth, 12));
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            ASSERT_EQ(bitmap.pixel(x, y), ToQRgb(clWhite)) << x << "," << y;
        }
    }
    EXPECT_THROW(board.SetBitmapWidth(0), std::invalid_argument);
    EXPECT_EQ(board.Bitmap().size(), QSize(OldWidth, 12));
}

} // namespace

} // namespace aerolyre
