#include "devices/MidiCallbackWindow.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_map>

namespace aerolyre {

namespace {

// Handles name windows through this registry, never as pointers, so a stale handle finds
// nothing instead of a freed object.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, MidiCallbackWindow*> windows;
    std::uintptr_t lastHandle = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

MidiCallbackWindow::MidiCallbackWindow(std::function<void()> onDone, QObject* parent)
    : QObject(parent), FOnDone(std::move(onDone)) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    FHandle = ++registry.lastHandle;
    registry.windows.emplace(FHandle, this);
}

MidiCallbackWindow::~MidiCallbackWindow() {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.windows.erase(FHandle);
}

bool MidiCallbackWindow::PostDone(std::uintptr_t handle) {
    Registry& registry = TheRegistry();
    // Posting under the lock: the window cannot be destroyed in between, and Qt drops
    // events still pending for an object when it is destroyed.
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.windows.find(handle);
    if (found == registry.windows.end()) {
        return false;
    }
    QCoreApplication::postEvent(found->second, new QEvent(DoneEventType()));
    return true;
}

QEvent::Type MidiCallbackWindow::DoneEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MidiCallbackWindow::customEvent(QEvent* event) {
    if (event->type() == DoneEventType()) {
        if (FOnDone) {
            FOnDone();
        }
        return;
    }
    QObject::customEvent(event);
}

} // namespace aerolyre
