/*
 * Turns an exception caught at a handler's edge into a message for the user, with stderr as the
 * fallback.
 */
#include "ui/HandlerBoundary.h"

#include "ui/MessageBox.h"

#include <cstdio>
#include <exception>

namespace aerolyre {

void ShowEscapedException() noexcept {
    QString text;
    try {
        throw;
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = QStringLiteral("Unknown exception");
    }
    // The function is noexcept: an exception leaving the message box uncaught would end the
    // program.
    try {
        MessageBox::ShowError(text);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s (while showing: %s)\n", error.what(),
                     text.toLocal8Bit().constData());
    } catch (...) {
        std::fprintf(stderr, "aerolyre: %s\n", text.toLocal8Bit().constData());
    }
}

} // namespace aerolyre
