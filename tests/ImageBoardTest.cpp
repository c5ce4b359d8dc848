// The board's bitmap under resizing: pixels are kept from the top-left corner, pixels that
// are new are white, and a board without a bitmap gets a white one.
#include "ui/ImageBoard.h"
#include "ui/Color.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The board's handlers as a log: "down 1 0,0", "move 0,0", "up 1 0,0".
struct HandlerLog {
    explicit HandlerLog(ImageBoard& board) {
        board.OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            Lines.push_back("down " + std::to_string(button) + " " + At(x, y));
        };
        board.OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
            Lines.push_back("move " + At(x, y));
        };
        board.OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            Lines.push_back("up " + std::to_string(button) + " " + At(x, y));
        };
    }
    static std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::vector<std::string> Lines;
};

void SendMouse(ImageBoard& board, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, board.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&board, &event);
}

// A fractional position (under a scale factor, or from a pen) lies in the pixel it is in:
// 0.6 is in column 0, 9.99 in column 9.
TEST(ImageBoardMouse, PositionsFallInThePixelThatHoldsThem) {
    ImageBoard board;
    board.resize(OldWidth, OldHeight);
    HandlerLog log(board);
    SendMouse(board, QEvent::MouseButtonPress, {0.6, 9.99}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseMove, {12.5, 0.5}, Qt::NoButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseButtonRelease, {39.9, 29.5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"down 1 0,9", "move 12,0", "up 1 39,29"}));
}

// Extra buttons play like the usual ones, so a release that never reaches the board is made
// up for them too.
TEST(ImageBoardMouse, ALostReleaseOfAnExtraButtonIsReported) {
    ImageBoard board;
    board.resize(OldWidth, OldHeight);
    HandlerLog log(board);
    for (const Qt::MouseButton button : {Qt::ExtraButton1, Qt::ExtraButton12}) {
        log.Lines.clear();
        SendMouse(board, QEvent::MouseButtonPress, {5, 5}, button, button);
        SendMouse(board, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::NoButton);
        const std::string b = std::to_string(button);
        EXPECT_EQ(log.Lines,
                  (std::vector<std::string>{"down " + b + " 5,5", "up " + b + " 5,5", "move 6,6"}));
    }
}

} // namespace

} // namespace aerolyre
