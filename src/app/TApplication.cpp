#include "app/TApplication.h"

#include "ui/HandlerBoundary.h"

namespace aerolyre {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException();
        return false;
    }
}

} // namespace aerolyre
