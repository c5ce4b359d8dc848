// Ends the program the normal way when another X client destroys its window. Qt takes no note
// of that: the program would run on with nothing on screen to close it, its devices open.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace aerolyre {

class QuitOnWindowDestroyed : public QAbstractNativeEventFilter {
public:
    /// Watches window's X window for the application's lifetime or its own, the shorter.
    explicit QuitOnWindowDestroyed(QWidget& window);
    ~QuitOnWindowDestroyed() override;
    QuitOnWindowDestroyed(const QuitOnWindowDestroyed&) = delete;
    QuitOnWindowDestroyed& operator=(const QuitOnWindowDestroyed&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> FWindow;
};

} // namespace aerolyre
