/*
 * Wraps Qt's event delivery in a catch-all, so that an exception from a handler ends in a message
 * box, or on stderr when the box itself throws.
 */
#include "platform/TApplication.h"

#include "platform/MessageBox.h"

#include <cstdio>
#include <exception>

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
        HandleException();
        return false;
    }
}

void TApplication::HandleException() noexcept {
    QString text;
    try {
        // Rethrowing is how the exception in flight gets its type back; with none in flight, this
        // ends the program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = QStringLiteral("Unknown exception");
    }
    // The function is noexcept, so an exception from the message box must be caught here too.
    try {
        MessageBox::ShowError(text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s (while showing: %s)\n", error.what(),
                     text.toLocal8Bit().constData());
    } catch (...) {
        std::fprintf(stderr, "aerolyre: %s\n", text.toLocal8Bit().constData());
    }
}
