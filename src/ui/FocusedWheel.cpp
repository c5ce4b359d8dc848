#include "ui/FocusedWheel.h"

#include <QEvent>
#include <QWidget>

namespace aerolyre {

namespace {

class FocusedWheelFilter : public QObject {
public:
    explicit FocusedWheelFilter(QWidget* widget) : QObject(widget), FWidget(widget) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWidget && event->type() == QEvent::Wheel && !FWidget->hasFocus()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* FWidget;
};

} // namespace

void RequireFocusForWheel(QWidget* widget) {
    widget->installEventFilter(new FocusedWheelFilter(widget));
}

} // namespace aerolyre
