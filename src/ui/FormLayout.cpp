/*
 * Applies the main window's fixed measures and fonts to widgets the caller passes in. It keeps no
 * state: the size last laid out belongs to the caller, and FollowResize updates it.
 */
#include "ui/FormLayout.h"

#include "ui/WindowsFont.h"

#include <QWidget>

#include <algorithm>

namespace aerolyre::FormLayout {

namespace {

const QString JapaneseFont = QStringLiteral("ＭＳ Ｐゴシック");
const QString UiFont = QStringLiteral("Meiryo UI");
constexpr int FontHeight = 12;
constexpr int SmallFontHeight = 11;

} // namespace

void ApplyFonts(QWidget& window, std::initializer_list<QWidget*> uiControls, QWidget& smallControl,
                QWidget& deviceList) {
    window.setFont(WindowsFont(JapaneseFont, FontHeight));
    for (QWidget* control : uiControls) {
        control->setFont(WindowsFont(UiFont, FontHeight));
    }
    smallControl.setFont(WindowsFont(UiFont, SmallFontHeight));
    deviceList.setFont(WindowsFont(JapaneseFont, FontHeight));
}

void HoldMinimumSize(QWidget& window) {
    // The minimum is an outer size, while resize and setMinimumSize take the size without the
    // frame: a frame 16 wide makes 400 into 384.
    const QSize frame = window.frameGeometry().size() - window.size();
    if (window.frameGeometry().width() < MinOuterWidth) {
        window.resize(MinOuterWidth - frame.width(), window.height());
    }
    if (window.frameGeometry().height() < MinOuterHeight) {
        window.resize(window.width(), MinOuterHeight - frame.height());
    }
    window.setMinimumSize(MinOuterWidth - frame.width(), MinOuterHeight - frame.height());
}

QSize BitmapSize(const QWidget& window, const QWidget& board) {
    const QRect outer = window.frameGeometry();
    return {std::max(outer.width() - BitmapWidthMargin, board.width()),
            std::max(outer.height() - BitmapHeightMargin, board.height())};
}

// Row and height are copied from saveImage, so it must have its final geometry first.
void PlaceOptionsButton(QWidget& button, const QWidget& saveImage) {
    button.setGeometry(OptionsLeft, saveImage.y(), OptionsWidth, saveImage.height());
}

void FollowResize(const QWidget& window, QWidget& board, QWidget& statusLine, QSize& laidOut) {
    // The board moves by the difference, so laidOut must be the size it was last fitted to: from
    // 1000 x 600 to 1040 x 580 it gains 40 and loses 20. A repeated call changes nothing.
    const QSize delta = window.size() - laidOut;
    laidOut = window.size();
    board.resize(board.size() + delta);
    statusLine.setGeometry(0, window.height() - statusLine.height(), window.width(),
                           statusLine.height());
}

} // namespace aerolyre::FormLayout
