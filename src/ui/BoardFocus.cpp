#include "ui/BoardFocus.h"

#include "base/PlatformLog.h"
#include "ui/PressOnlyRepeats.h"

#include <QWidget>

namespace aerolyre {

BoardFocus::BoardFocus(QWidget& window, QWidget& board, bool keys)
    : QObject(&window), FBoard(board) {
    Follow(keys);
}

void BoardFocus::Follow(bool keys) {
    // A held key's note must not end at each of the server's repeats.
    if (keys && !FAskedForPressOnlyRepeats) {
        FAskedForPressOnlyRepeats = true;
        if (const std::string why = AskForPressOnlyRepeats(); !why.empty()) {
            PlatformLog::Write("X11", why + ": a held key may sound again at its repeats");
        }
    }
    FBoard.setFocusPolicy(keys ? Qt::StrongFocus : Qt::TabFocus);
    if (keys) {
        FBoard.setFocus();
    }
}

} // namespace aerolyre
