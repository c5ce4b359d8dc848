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
constexpr QRgb ScaleLine = 0xFFFFFFFF;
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

// The columns of the line of a degree at pitch: those of a line between lanes at the column
// whose position plays the pitch; one at the board's ends.
std::vector<int> DegreeColumns(const LaneMarks& marks, double pitch) {
    const int width = marks.edges.back();
    const auto lanes = static_cast<double>(marks.edges.size() - 1);
    // A hair more, so that a degree on a semitone lies on the semitone's line.
    const int x = static_cast<int>(std::floor((pitch - marks.lowestNote) * width / lanes + 1e-9));
    if (x <= 0) {
        return {0};
    }
    if (x >= width) {
        return {width - 1};
    }
    return {x - 1, x};
}

// Text centred on column x in the label band's row (0 or 1), but kept within the board's white
// ends, so that the labels of the end lines are whole.
void DrawLabel(QPainter& painter, const QFontMetrics& metrics, const LaneMarks& marks,
               const QString& text, int x, int row) {
    const int width = metrics.horizontalAdvance(text);
    const int left = std::clamp(x - width / 2, 1, std::max(1, marks.edges.back() - 1 - width));
    painter.drawText(QRect(left, row * LabelRowHeight + 1, width, LabelRowHeight),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

// A tuning's degrees: each named by its number, degree 0 also by its period ("0:1"), on
// alternate rows so that neighbours do not overlap; degree 0's line dark in the other row.
void DrawDegreeLabels(QImage& bitmap, QPainter& painter, const QFontMetrics& metrics,
                      const LaneMarks& marks) {
    for (std::size_t k = 0; k < marks.degrees.size(); ++k) {
        const TuningPitches::Degree& degree = marks.degrees[k];
        const int row = static_cast<int>(k % 2);
        const std::vector<int> columns = DegreeColumns(marks, degree.pitch);
        if (degree.degree == 0) {
            const int top = row == 0 ? LabelRowHeight + 1 : 1;
            const int bottom = row == 0 ? LabelBandHeight : LabelRowHeight;
            for (const int x : columns) {
                PaintColumn(bitmap, x, top, std::min(bottom, marks.height - 1), OctaveLine);
            }
        }
        const std::string name = degree.degree == 0 ? "0:" + std::to_string(degree.period)
                                                    : std::to_string(degree.degree);
        DrawLabel(painter, metrics, marks, QString::fromStdString(name), columns.back(), row);
    }
}

} // namespace

void DrawLaneMarks(QImage& bitmap, const LaneMarks& marks) {
    if (marks.edges.size() < 2 || marks.scale == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < marks.edges.size(); ++i) {
        const int pitch = marks.lowestNote + static_cast<int>(i);
        if (marks.tuned || !marks.scale->Contains(pitch)) {
            // The top and bottom rows are the board's own white border.
            for (const int x : LineColumns(marks.edges, i)) {
                PaintColumn(bitmap, x, 1, marks.height - 1, FaintLine);
            }
        }
    }
    for (const TuningPitches::Degree& degree : marks.degrees) {
        for (const int x : DegreeColumns(marks, degree.pitch)) {
            PaintColumn(bitmap, x, 1, marks.height - 1, ScaleLine);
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
    if (marks.tuned) {
        DrawDegreeLabels(bitmap, painter, metrics, marks);
        return;
    }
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
        DrawLabel(painter, metrics, marks, name, marks.edges[i], name.contains(u'#') ? 1 : 0);
    }
}

} // namespace aerolyre
