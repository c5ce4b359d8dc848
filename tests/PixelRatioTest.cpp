// The board on a scaled desktop: its bitmap holds device pixels, each logical pixel of the
// lanes and the trail dots as ratio x ratio of them, the labels' text drawn finer, the
// window's screen changing the ratio, and a press sending the bend of its logical position.
#include "support/FormFixture.h"

#include "base/Scale.h"
#include "ui/Color.h"
#include "ui/LaneMarks.h"

#include <QMouseEvent>
#include <QWindow>

#include <stdexcept>

namespace aerolyre {

namespace {

constexpr int Width = 40;
constexpr int Height = 30;

// The pixels of big (device pixels at ratio 2) that differ from the pixel of small (ratio 1)
// they lie in, in rows from top to bottom - 1 of small.
int DifferFromDoubled(const QImage& big, const QImage& small, int top, int bottom) {
    int wrong = 0;
    for (int y = 2 * top; y < 2 * bottom; ++y) {
        for (int x = 0; x < big.width(); ++x) {
            wrong += big.pixel(x, y) != small.pixel(x / 2, y / 2) ? 1 : 0;
        }
    }
    return wrong;
}

// Lanes in two colours, one with a ring two pixels wide, reaching the right and bottom edges.
void Draw(ImageBoard& board) {
    board.resize(Width, Height);
    Canvas& canvas = board.GetCanvas();
    canvas.Pen.Style = Qt::SolidLine;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = 0x00332211;
    canvas.Brush.Color = 0x00DDDDDD;
    canvas.Rectangle(3, 2, Width, Height);
    canvas.Pen.Width = 2;
    canvas.Brush.Color = 0x00102030;
    canvas.Rectangle(Width - 9, Height - 7, Width, Height);
}

// The smallest rectangle that holds the pixels that are not white.
QRect Drawn(const QImage& image) {
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ToQRgb(clWhite)) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    return drawn;
}

TEST(BoardPixelRatio, AtRatioTwoEachLogicalPixelIsTwoByTwoDevicePixels) {
    ImageBoard normal;
    Draw(normal);
    ImageBoard scaled;
    scaled.SetPixelRatio(2);
    Draw(scaled);
    const QImage& big = scaled.Bitmap();
    ASSERT_EQ(big.size(), QSize(2 * Width, 2 * Height));
    EXPECT_EQ(big.deviceIndependentSize(), QSizeF(Width, Height));
    EXPECT_EQ(big.devicePixelRatio(), 2.0);
    EXPECT_EQ(DifferFromDoubled(big, normal.Bitmap(), 0, Height), 0);
    // Resizing works in logical pixels too: new pixels white, the old ones kept.
    scaled.SetBitmapWidth(Width + 5);
    normal.SetBitmapWidth(Width + 5);
    ASSERT_EQ(scaled.Bitmap().size(), QSize(2 * (Width + 5), 2 * Height));
    EXPECT_EQ(DifferFromDoubled(scaled.Bitmap(), normal.Bitmap(), 0, Height), 0);
}

// A trail dot (as the window draws it: 3 x 3 with a pen 3 wide) covers the same logical
// pixels at ratio 2, drawn rounder rather than enlarged.
TEST(BoardPixelRatio, ATrailDotCoversTheSameLogicalPixelsAtRatioTwo) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        ImageBoard board;
        board.SetPixelRatio(ratio);
        board.resize(Width, Height);
        Canvas& canvas = board.GetCanvas();
        canvas.Pen.Width = 3;
        canvas.Pen.Color = 0x000000FF;
        canvas.Ellipse(9, 9, 12, 12);
        // At ratio 1 the stroke reaches a pixel beyond the box on each side.
        const QRect logical(8, 8, 5, 5);
        EXPECT_EQ(Drawn(board.Bitmap()), QRect(logical.topLeft() * ratio, logical.size() * ratio));
    }
}

TEST(BoardPixelRatio, ANewRatioRecreatesTheBitmapAndAsksForItsPicture) {
    ImageBoard board;
    Draw(board);
    const QImage before = board.Bitmap().copy();
    int asked = 0;
    board.OnPixelRatioChange = [&asked] { ++asked; };
    board.SetPixelRatio(2);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(board.Bitmap().size(), QSize(2 * Width, 2 * Height));
    // Until its owner draws it afresh, the old picture stands in.
    EXPECT_EQ(DifferFromDoubled(board.Bitmap(), before, 0, Height), 0);
    board.SetPixelRatio(2);
    EXPECT_EQ(asked, 1);
    board.SetPixelRatio(1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(board.Bitmap().convertToFormat(QImage::Format_RGB32), before);
    EXPECT_THROW(board.SetPixelRatio(0), std::invalid_argument);
    EXPECT_EQ(board.PixelRatio(), 1.0);
}

// On a scaled desktop the window gets the pointer at fractions of a logical pixel, and Qt
// rounds them on the way to the widget: the board takes the window's position and floors it.
TEST(BoardPixelRatio, APositionThatQtRoundsOnItsWayFromTheWindowIsFloored) {
    QWidget top;
    top.resize(100, 80);
    auto* board = new ImageBoard(&top);
    board->setGeometry(2, 34, 60, 40);
    std::vector<QPoint> pressed;
    board->OnMouseDown = [&pressed](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        pressed.emplace_back(x, y);
    };
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    QWindow* window = top.windowHandle();
    ASSERT_NE(window, nullptr);
    // Board positions 1.5,1.5 (Qt rounds to 2,2), 10.75,3.25, and 20,20 exactly.
    for (const QPointF at : {QPointF(3.5, 35.5), QPointF(12.75, 37.25), QPointF(22, 54)}) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
    }
    EXPECT_EQ(pressed, (std::vector<QPoint>{{1, 1}, {10, 3}, {20, 20}}));
}

class BoardPixelRatioWindow : public FormFixture {
protected:
    // The window with note labels and the C major scale (faint lines), at the layout's size.
    void SetUp() override {
        FormFixture::SetUp();
        StartOptions options;
        options.labels = true;
        options.scale = *Scale::Parse("C-major");
        Form.reset();
        Form = std::make_unique<TFormMain>(Service, Table, options);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->ImgBoard->resize(992, 398);
        Form->BtnClearClick(Form.get());
    }

    std::string BendOfPressAt(int x, int y) {
        Forget();
        Press(x, y);
        Release(x, y);
        const std::vector<std::string> sent = Sent();
        return sent.empty() ? std::string() : sent.front();
    }
};

TEST_F(BoardPixelRatioWindow, AtRatioTwoTheBoardIsDrawnAfreshSharpAndSavedAtDeviceSize) {
    const QImage normal = Form->ImgBoard->Bitmap().copy();
    const std::vector<std::string> bends = {BendOfPressAt(1, 200), BendOfPressAt(520, 17),
                                            BendOfPressAt(991, 397)};
    Form->ImgBoard->SetPixelRatio(2);
    const QImage& big = Form->ImgBoard->Bitmap();
    ASSERT_EQ(big.size(), 2 * normal.size());
    // Lanes and faint lines at the same logical places; the labels' text drawn at the finer
    // resolution, not enlarged.
    EXPECT_EQ(DifferFromDoubled(big, normal, LabelBandHeight, Form->ImgBoard->height()), 0);
    EXPECT_GT(DifferFromDoubled(big, normal, 0, LabelBandHeight), 0);
    // A press plays its logical position, whatever the ratio.
    EXPECT_EQ((std::vector<std::string>{BendOfPressAt(1, 200), BendOfPressAt(520, 17),
                                        BendOfPressAt(991, 397)}),
              bends);

    QImage saved;
    ASSERT_NO_FATAL_FAILURE(SaveImageInto(saved));
    ASSERT_EQ(saved.size(), big.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              big.convertToFormat(QImage::Format_RGB32));
}

} // namespace

} // namespace aerolyre
