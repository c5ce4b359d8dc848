// Where a window first shows.
#pragma once

class QWidget;

namespace aerolyre {

/// Moves window so that it lies at the centre of the primary screen; nothing without a screen.
void CentreOnScreen(QWidget& window);

} // namespace aerolyre
