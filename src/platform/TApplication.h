// The application object: a QApplication that shows an exception escaping any event handler
// in a message box and goes on running.
#pragma once

#include <QApplication>

#include <utility>

class TApplication : public QApplication {
    Q_OBJECT
public:
    /// Coordinates are device pixels: Qt's high-DPI scaling is turned off.
    TApplication(int& argc, char** argv);

    /// Delivers the event; an exception that escapes its handler is shown, not passed on.
    bool notify(QObject* receiver, QEvent* event) override;

    /// Shows the text of the exception being handled. Call only inside a catch block.
    static void HandleException() noexcept;
};

/// Runs one event handler at the boundary to Qt: an exception escaping it is shown by the
/// application object and goes no further, so none unwinds through Qt's own frames.
template <typename Handler> void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        TApplication::HandleException();
    }
}
