#include "app/QuitOnWindowDestroyed.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

namespace aerolyre {

QuitOnWindowDestroyed::QuitOnWindowDestroyed(QWidget& window) : FWindow(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QuitOnWindowDestroyed::~QuitOnWindowDestroyed() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool QuitOnWindowDestroyed::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || FWindow.isNull()) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    // Qt forgets a window it destroys or replaces itself before the notice arrives: a notice
    // for the window the widget still has means someone else destroyed it.
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    const WId current = FWindow->internalWinId();
    if (current == 0 || destroyed->window != current) {
        return false;
    }
    // Later, not inside Qt's event dispatch: close as the close button does, then end the
    // event loops whatever the close handler decided, for there is no window left.
    QMetaObject::invokeMethod(
        FWindow,
        [window = FWindow] {
            if (!window.isNull()) {
                window->close();
            }
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace aerolyre
