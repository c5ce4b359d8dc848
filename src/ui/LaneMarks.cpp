#include "ui/LaneMarks.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace aerolyre {

namespace {

// Lighter than the lanes' grey, darker than the white lines of the scale's notes.
constexpr QRgb FaintLine = 0xFFEAEAEA;
// C lines in the label band, so that octaves stand out.
constexpr QRgb OctaveLine = 0xFF8C8C8C;
constexpr QRgb LabelText = 0xFF505050;
constexpr int LabelPixelSize = 9;
constexpr int LabelRowHeight = LabelBandHeight / 2;

// The columns of line i.
std::vector<int> LineColumns(const std::vector<int>& edges, std::size_t i) {
    const std::size_t last = edges.size() - 1;
    if (i == 0) {
        return {edges[0]};
    }
    if (i == last) {
        return {edges[last] - 1};
    }
    return {edges[i] - 1, edges[i]};
}

// A logical coordinate as device pixels at the bitmap's ratio; exact at ratio 1.
int ToDevice(int logical, qreal ratio) {
    return ratio == 1.0 ? logical : static_cast<int>(std::lround(logical * ratio));
}

// Logical column x from row top to row bottom - 1: the device pixels that cover them.
void PaintColumn(QImage& bitmap, int x, int top, int bottom, QRgb colour) {
    const qreal ratio = bitmap.devicePixelRatio();
    const int left = std::max(ToDevice(x, ratio), 0);
    const int right = std::min(ToDevice(x + 1, ratio), bitmap.width());
    const int last = std::min(ToDevice(bottom, ratio), bitmap.height());
    for (int y = std::max(ToDevice(top, ratio), 0); y < last; ++y) {
        for (int column = left; column < right; ++column) {
            bitmap.setPixel(column, y, colour);
        }
    }
}

} // namespace

void DrawLaneMarks(QImage& bitmap, const LaneMarks& marks) {
    if (marks.edges.size() < 2 || marks.scale == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < marks.edges.size(); ++i) {
        const int pitch = marks.lowestNote + static_cast<int>(i);
        if (!marks.scale->Contains(pitch)) {
            // The top and bottom rows are the board's own white border.
            for (const int x : LineColumns(marks.edges, i)) {
                PaintColumn(bitmap, x, 1, marks.height - 1, FaintLine);
            }
        }
    }
    if (!marks.labels) {
        return;
    }
    QPainter painter(&bitmap);
    QFont font = painter.font();
    font.setPixelSize(LabelPixelSize);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(LabelText));
    // The painter draws in logical pixels: it scales by the bitmap's ratio itself.
    const int logicalWidth = static_cast<int>(std::ceil(bitmap.deviceIndependentSize().width()));
    painter.setClipRect(0, 0, logicalWidth, std::min(LabelBandHeight, marks.height));
    const QFontMetrics metrics(font);
    for (std::size_t i = 0; i < marks.edges.size(); ++i) {
        const int pitch = marks.lowestNote + static_cast<int>(i);
        const bool isC = ((pitch % 12) + 12) % 12 == 0;
        if (isC) {
            // Below the C's own label, which the first row holds.
            for (const int x : LineColumns(marks.edges, i)) {
                PaintColumn(bitmap, x, LabelRowHeight + 1,
                            std::min(LabelBandHeight, marks.height - 1), OctaveLine);
            }
        }
        // Naturals on the first row, sharps on the second, so that neighbours do not overlap.
        const QString name = QString::fromStdString(NoteName(pitch, isC));
        const bool sharp = name.contains(u'#');
        const int row = sharp ? LabelRowHeight : 0;
        // Centred on its line, but kept within the board's white ends, so that the labels of
        // the end lines are whole.
        const int width = metrics.horizontalAdvance(name);
        const int left =
            std::clamp(marks.edges[i] - width / 2, 1, std::max(1, marks.edges.back() - 1 - width));
        painter.drawText(QRect(left, row + 1, width, LabelRowHeight), Qt::AlignLeft | Qt::AlignTop,
                         name);
    }
}

} // namespace aerolyre
