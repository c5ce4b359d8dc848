// The application object: a QApplication that shows an exception escaping any event handler
// and goes on running.
#pragma once

#include <QApplication>

namespace aerolyre {

class TApplication : public QApplication {
    Q_OBJECT
public:
    /// Coordinates are logical pixels: Qt scales the windows by the desktop's scale (Xft.dpi,
    /// QT_SCALE_FACTOR and the like); at 96 dpi a logical pixel is a device pixel.
    /// showEscaped shows the exception being handled (it is called inside a catch block) and
    /// must not throw.
    TApplication(int& argc, char** argv, void (*showEscaped)() noexcept);

    /// Delivers the event; an exception that escapes its handler is shown, not passed on.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void (*FShowEscaped)() noexcept;
};

} // namespace aerolyre
