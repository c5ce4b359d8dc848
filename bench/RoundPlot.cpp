// Draws the README's picture of rounding (docs/rounding.png): the pitch against time of a note
// held 30 cents sharp of C with +-20 cents of 5 Hz vibrato, as played, with --snap 100 and with
// --round 100. Each curve is what the real core sends for the same gestures: a move every 5 ms
// on a board ten times the window's width (so the played curve is smooth) and the window's
// ticks every 5 ms between them, on the recording service, read back as pitches.
// Usage: aerolyre_round_plot OUTPUT.png   (runs offscreen; no display needed)
#include "play/Instrument.h"
#include "support/RecordingMidiOutService.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace aerolyre {

namespace {

constexpr int Note = 72;
constexpr int Range = 18;
constexpr BoardSize Board{9920, 398};
constexpr double Seconds = 1.5;

struct Point {
    double time;
    double pitch;
};

/// The pitch sent over time for the vibrato with options.
std::vector<Point> Sent(PlayOptions options) {
    RecordingMidiOutService service;
    TMidiOut midi(service);
    std::chrono::steady_clock::time_point now{};
    Instrument core(midi, std::move(options), [&now] { return now; });
    midi.Open(-1);
    core.ApplySettings({0, Note, Range, 0});
    const NoteSource pointer = NoteSource::Pointer(1);
    const auto x = [](double t) {
        const double pitch = Note + 0.30 + 0.20 * std::sin(2 * std::numbers::pi * 5 * t);
        return static_cast<int>(std::lround((pitch - Note + Range) / (2.0 * Range) * Board.width));
    };
    std::vector<Point> points;
    const auto bend = [&] {
        const int sent = midi.PBStatus.at(static_cast<std::size_t>(midi.CurPORT))[0] - 8192;
        return BendPitch(sent, Note, Range);
    };
    core.Start(pointer);
    (void)core.Move(pointer, {x(0), 100, {}}, Board);
    core.NoteOn(pointer);
    points.push_back({0, bend()});
    for (int us = 2500; us <= Seconds * 1e6; us += 2500) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::microseconds(us);
        if (us % 5000 == 0) {
            (void)core.Move(pointer, {x(us / 1e6), 100, {}}, Board);
        } else if (core.TickWanted()) {
            (void)core.Tick();
        }
        points.push_back({us / 1e6, bend()});
    }
    return points;
}

int Run(const char* output) {
    PlayOptions snapped;
    snapped.snapPercent = 100;
    PlayOptions rounded;
    rounded.roundMs = 100;
    const struct {
        std::vector<Point> points;
        QColor colour;
        const char* label;
    } curves[] = {
        {Sent({}), QColor(150, 150, 150), "played"},
        {Sent(snapped), QColor(200, 60, 40), "snap 100 %"},
        {Sent(rounded), QColor(30, 90, 200), "round 100 ms"},
    };

    constexpr int Width = 900, Height = 420, Left = 70, Right = 20, Top = 20, Bottom = 50;
    constexpr double Low = Note - 0.30, High = Note + 0.60;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto px = [](double t) { return Left + t / Seconds * (Width - Left - Right); };
    const auto py = [](double pitch) {
        return Top + (High - pitch) / (High - Low) * (Height - Top - Bottom);
    };
    // The grid: every 10 cents, C itself in black, and every 0.25 s.
    for (int cents = -30; cents <= 60; cents += 10) {
        const double y = py(Note + cents / 100.0);
        painter.setPen(QPen(cents == 0 ? QColor(0, 0, 0) : QColor(225, 225, 225), 1));
        painter.drawLine(QPointF(Left, y), QPointF(Width - Right, y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - 8, Left - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                         cents == 0
                             ? QStringLiteral("C (72)")
                             : QStringLiteral("%1%2 ct").arg(cents > 0 ? "+" : "").arg(cents));
    }
    for (int quarter = 0; quarter <= 6; ++quarter) {
        const double x = px(quarter * 0.25);
        painter.setPen(QPen(QColor(225, 225, 225), 1));
        painter.drawLine(QPointF(x, Top), QPointF(x, Height - Bottom));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - 30, Height - Bottom + 4, 60, 16), Qt::AlignCenter,
                         QString::number(quarter * 0.25) + QStringLiteral(" s"));
    }
    for (const auto& curve : curves) {
        QPainterPath path;
        path.moveTo(px(curve.points.front().time), py(curve.points.front().pitch));
        for (const Point& point : curve.points) {
            path.lineTo(px(point.time), py(point.pitch));
        }
        painter.setPen(QPen(curve.colour, 2));
        painter.drawPath(path);
    }
    // The legend, below the time axis.
    double x = Left;
    for (const auto& curve : curves) {
        const double y = Height - 14;
        painter.setPen(QPen(curve.colour, 3));
        painter.drawLine(QPointF(x, y), QPointF(x + 24, y));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 30, y + 5), QString::fromUtf8(curve.label));
        x += 160;
    }
    painter.end();
    if (!image.save(QString::fromLocal8Bit(output), "PNG")) {
        std::fprintf(stderr, "aerolyre_round_plot: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

} // namespace

} // namespace aerolyre

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return aerolyre::Run(argv[1]);
}
