#include "ui/BoardFocus.h"

#include "base/PlatformLog.h"
#include "ui/PressOnlyRepeats.h"

#include <QKeyEvent>
#include <QWidget>

namespace aerolyre {

BoardFocus::BoardFocus(QWidget& window, QWidget& board) : QObject(&window), FBoard(board) {
    // The window hears the keys its controls leave to it: Esc among them.
    window.installEventFilter(this);
}

void BoardFocus::Follow(bool keys) {
    FKeys = keys;
    // A held key's note must not end at each of the server's repeats.
    if (keys && !FAskedForPressOnlyRepeats) {
        FAskedForPressOnlyRepeats = true;
        if (const std::string why = AskForPressOnlyRepeats(); !why.empty()) {
            PlatformLog::Write("X11", why + ": a held key may sound again at its repeats");
        }
    }
    FBoard.setFocusPolicy(keys ? Qt::StrongFocus : Qt::NoFocus);
    if (keys) {
        FBoard.setFocus();
    } else if (FBoard.hasFocus()) {
        FBoard.clearFocus();
    }
}

bool BoardFocus::eventFilter(QObject* watched, QEvent* event) {
    if (FKeys && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        FBoard.setFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace aerolyre
