// The main window's layout beyond its resource file: the board's place, the margins that give
// its bitmap's size, the window's minimum size and the fonts of the settings row. Logical
// pixels, as is all of the window's layout: Qt scales them by the desktop's scale (the screen's
// device pixel ratio), so that at 96 dpi they are device pixels.
#pragma once

#include <QSize>

#include <initializer_list>

class QWidget;

namespace aerolyre::FormLayout {

inline constexpr int MinOuterWidth = 400;
inline constexpr int MinOuterHeight = 300;
inline constexpr int BoardLeft = 2;
inline constexpr int BoardTop = 34;
inline constexpr int BitmapWidthMargin = 14;
inline constexpr int BitmapHeightMargin = 92;
/// The Options button, after Save Image at the right end of the settings row.
inline constexpr int OptionsLeft = 927;
inline constexpr int OptionsWidth = 60;

/// The window's font, 12 pixels of "ＭＳ Ｐゴシック", which its spin edits take too; "Meiryo UI"
/// at 12 pixels for uiControls and at 11 for smallControl; deviceList as the window.
void ApplyFonts(QWidget& window, std::initializer_list<QWidget*> uiControls, QWidget& smallControl,
                QWidget& deviceList);

/// Sets an outer size below the minimum back to it, width first, and holds the frame so that
/// it cannot be dragged smaller.
void HoldMinimumSize(QWidget& window);

/// The board's bitmap for the window's outer size less the margins, and never smaller than
/// the board, where the window's frame is thinner than the margins assume.
QSize BitmapSize(const QWidget& window, const QWidget& board);

/// Places the Options button after Save Image, in its row.
void PlaceOptionsButton(QWidget& button, const QWidget& saveImage);

/// Keeps the board anchored to all four sides of the window and the status line docked at its
/// bottom as the window's size changes from laidOut to its size now, which laidOut becomes.
void FollowResize(const QWidget& window, QWidget& board, QWidget& statusLine, QSize& laidOut);

} // namespace aerolyre::FormLayout
