// Ends the message loop on SIGINT, SIGTERM or SIGHUP, so that the program shuts down as on a
// close of its window: the window is destroyed and the device reset, leaving no note sounding.
// A signal before the loop runs (while a box at start waits for the player) closes that box,
// and the loop is not entered: Asked() says so.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace aerolyre {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    /// Installs the handlers for the application's lifetime; one instance at a time. Where
    /// they cannot be installed the reason goes to stderr and the signals keep their default.
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    /// Whether a signal came: the program ends rather than entering its message loop.
    bool Asked() const { return FAsked; }

private:
    void SignalArrived();

    QSocketNotifier* FNotifier = nullptr;
    bool FAsked = false;
};

} // namespace aerolyre
