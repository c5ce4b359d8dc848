#include "ui/LaneMarks.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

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
// About a space at the labels' size: neighbours closer would read as one number.
constexpr int LabelGap = 3;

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
    const int lanes = static_cast<int>(marks.edges.size()) - 1;
    const int x = BoardColumn(pitch, marks.lowestNote, marks.lowestNote + lanes, width);
    if (x <= 0) {
        return {0};
    }
    if (x >= width) {
        return {width - 1};
    }
    return {x - 1, x};
}

// Where a label of width pixels centred on column x begins: kept within the board's white
// ends, so that the labels of the end lines are whole.
int LabelLeft(const LaneMarks& marks, int width, int x) {
    return std::clamp(x - width / 2, 1, std::max(1, marks.edges.back() - 1 - width));
}

// Text from column left in the label band's row (0 or 1).
void DrawLabel(QPainter& painter, const QString& text, int left, int width, int row) {
    painter.drawText(QRect(left, row * LabelRowHeight + 1, width, LabelRowHeight),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

// What one row of the label band holds already, as spans of columns, so that nothing drawn
// there overlaps: LabelGap columns are kept free after each.
class BandRow {
public:
    /// Takes the columns from left to right - 1, unless one of them lies within LabelGap
    /// columns of a span taken; false then.
    bool Take(int left, int right) {
        // Spans never overlap: of those that begin before right + LabelGap, the last ends
        // last.
        const auto after = FSpans.lower_bound(right + LabelGap);
        if (after != FSpans.begin() && std::prev(after)->second > left) {
            return false;
        }
        FSpans.emplace(left, right + LabelGap);
        return true;
    }

private:
    std::map<int, int> FSpans; ///< left to right, the free columns after included
};

// A tuning's degrees: each named by its number, degree 0 also by its period ("0:1"), on
// alternate rows, and degree 0's line dark in the other row; a label that would overlap
// another, or a dark line, is left out. Degree 0's labels and lines come first, so that the
// periods stay marked however dense the degrees.
void DrawDegreeLabels(QImage& bitmap, QPainter& painter, const QFontMetrics& metrics,
                      const LaneMarks& marks) {
    BandRow rows[2];
    for (const bool periods : {true, false}) {
        for (std::size_t k = 0; k < marks.degrees.size(); ++k) {
            const TuningPitches::Degree& degree = marks.degrees[k];
            if ((degree.degree == 0) != periods) {
                continue;
            }
            const int row = static_cast<int>(k % 2);
            const std::vector<int> columns = DegreeColumns(marks, degree.pitch);
            const QString name = QString::fromStdString(
                periods ? "0:" + std::to_string(degree.period) : std::to_string(degree.degree));
            const int width = metrics.horizontalAdvance(name);
            const int left = LabelLeft(marks, width, columns.back());
            if (!rows[row].Take(left, left + width)) {
                continue;
            }
            DrawLabel(painter, name, left, width, row);
            if (periods && rows[1 - row].Take(columns.front(), columns.back() + 1)) {
                const int top = row == 0 ? LabelRowHeight + 1 : 1;
                const int bottom = row == 0 ? LabelBandHeight : LabelRowHeight;
                for (const int x : columns) {
                    PaintColumn(bitmap, x, top, std::min(bottom, marks.height - 1), OctaveLine);
                }
            }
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
        const int width = metrics.horizontalAdvance(name);
        DrawLabel(painter, name, LabelLeft(marks, width, marks.edges[i]), width,
                  name.contains(u'#') ? 1 : 0);
    }
}

} // namespace aerolyre
