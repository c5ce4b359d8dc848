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
    // A control that takes the focus by the wheel (a combo box does) has it before the filter
    // sees the turn: it takes the focus by the keyboard and a click only.
    if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    widget->installEventFilter(new FocusedWheelFilter(widget));
}

} // namespace aerolyre
