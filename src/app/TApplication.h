// The application object: a QApplication that shows an exception escaping any event handler
// in a message box and goes on running.
#pragma once

#include <QApplication>

namespace aerolyre {

class TApplication : public QApplication {
    Q_OBJECT
public:
    /// Coordinates are device pixels: Qt's high-DPI scaling is turned off.
    TApplication(int& argc, char** argv);

    /// Delivers the event; an exception that escapes its handler is shown, not passed on.
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace aerolyre
