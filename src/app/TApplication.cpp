#include "app/TApplication.h"

#include "ui/HandlerBoundary.h"

namespace aerolyre {

namespace {

// Must run before QApplication reads its settings, hence inside the base initialiser.
int& WithDevicePixels(int& argc) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(WithDevicePixels(argc), argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException();
        return false;
    }
}

} // namespace aerolyre
