/*
 * Stores one text and paints it over the bar itself. SetSimpleText does not draw: it hands the
 * bar's whole area to FUpdates, and an unchanged text returns early, so repeated calls cost no
 * repaint.
 */
#include "ui/StatusBar.h"

#include <QPainter>
#include <QStyle>

namespace aerolyre {

namespace {

constexpr int TextIndent = 4;

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), FUpdates(*this) {}

void StatusBar::SetSimpleText(const QString& text) {
    if (text == FText) {
        return;
    }
    FText = text;
    FUpdates.Add(rect());
}

void StatusBar::SetSimpleText(QLatin1String text) {
    if (FText == text) {
        return;
    }
    FText = text;
    FUpdates.Add(rect());
}

void StatusBar::paintEvent(QPaintEvent* event) {
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    // Drawn after the base class, whose background would otherwise cover it. Only the left edge is
    // indented.
    style()->drawItemText(&painter, rect().adjusted(TextIndent, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), true,
                          FText, QPalette::WindowText);
}

} // namespace aerolyre
