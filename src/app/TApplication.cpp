/*
 * Wraps Qt's event delivery in a catch-all that calls FShowEscaped and then reports the event as
 * not handled.
 */
#include "app/TApplication.h"

namespace aerolyre {

TApplication::TApplication(int& argc, char** argv, void (*showEscaped)() noexcept)
    : QApplication(argc, argv), FShowEscaped(showEscaped) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        FShowEscaped();
        return false;
    }
}

} // namespace aerolyre
