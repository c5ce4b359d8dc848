// Ends the message loop on SIGINT, SIGTERM or SIGHUP, so that the program shuts down as on a
// close of its window: the window is destroyed and the device reset, leaving no note sounding.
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

private:
    void SignalArrived();

    QSocketNotifier* FNotifier = nullptr;
};

} // namespace aerolyre
