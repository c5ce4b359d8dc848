// The window that receives the done notice of long MIDI messages. Its handle goes into
// TMidiOut::CallBackWindowHandle; the system MIDI service posts the notice to it, and it is
// handled on the thread the window lives on (the GUI thread), where the owner's callback
// answers it, typically with TMidiOut::MMDoneReceived.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>

namespace aerolyre {

class MidiCallbackWindow : public QObject {
    Q_OBJECT

public:
    /// onDone runs once per done notice, on this object's thread.
    explicit MidiCallbackWindow(std::function<void()> onDone, QObject* parent = nullptr);
    ~MidiCallbackWindow() override;
    MidiCallbackWindow(const MidiCallbackWindow&) = delete;
    MidiCallbackWindow& operator=(const MidiCallbackWindow&) = delete;

    /// This window's handle: non-zero, never reused by another window in this process.
    std::uintptr_t Handle() const { return FHandle; }

    /// Posts the done notice to the live window with this handle; from any thread. False,
    /// and nothing posted, when no live window has it (0, a closed window, any other value).
    static bool PostDone(std::uintptr_t handle);

    /// The event type of the done notice.
    static QEvent::Type DoneEventType();

protected:
    void customEvent(QEvent* event) override;

private:
    std::function<void()> FOnDone;
    std::uintptr_t FHandle;
};

} // namespace aerolyre
