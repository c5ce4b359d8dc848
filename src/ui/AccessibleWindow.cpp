#include "ui/AccessibleWindow.h"

#include "base/Scale.h"
#include "ui/ImageBoard.h"
#include "ui/SpinEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace aerolyre {

namespace {

// A screen reader keeps up with about ten changes a second.
constexpr int DescriptionInterval = 100;

// A window whose popups (the row's More shelf) are read among its children: Qt leaves popups
// out of the application's windows, and a popup that is no menu has no other way in.
class AccessibleFrame : public QAccessibleWidget {
public:
    explicit AccessibleFrame(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(Popups().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own) {
            return QAccessibleWidget::child(index);
        }
        const QList<QWidget*> popups = Popups();
        return index - own < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups[index - own])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (const int own = QAccessibleWidget::indexOfChild(child); own >= 0) {
            return own;
        }
        const auto found = Popups().indexOf(child != nullptr ? child->object() : nullptr);
        return found < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(found);
    }

private:
    // The popups shown that are children of the window, menus aside (their buttons hold them).
    QList<QWidget*> Popups() const {
        QList<QWidget*> popups;
        for (QObject* child : widget()->children()) {
            auto* popup = qobject_cast<QWidget*>(child);
            if (popup != nullptr && popup->windowType() == Qt::Popup && popup->isVisible() &&
                qobject_cast<QMenu*>(popup) == nullptr) {
                popups << popup;
            }
        }
        return popups;
    }
};

// Qt reads a plain top-level widget as a client area (AT-SPI's "filler") and the board as
// one too: the window is a frame, the board a canvas.
QAccessibleInterface* RoleFactory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<ImageBoard*>(widget) != nullptr &&
        className == QLatin1String(widget->metaObject()->className())) {
        return new QAccessibleWidget(widget, QAccessible::Canvas);
    }
    if (className == QLatin1String("QWidget") && widget->isWindow()) {
        return new AccessibleFrame(widget);
    }
    return nullptr;
}

// An interface made before the factory was installed is made again with its role.
void HoldRole(QWidget& widget, QAccessible::Role role) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
        made != nullptr && made->role() != role) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace

const QString AccessibleWindow::BoardUsage =
    QStringLiteral("Press and drag to play: left to right is pitch, bottom to top is loudness");

AccessibleWindow::AccessibleWindow(QWidget& window, QWidget& board)
    : QObject(&window), FBoard(board), FThrottle(new QTimer(this)) {
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    HoldRole(window, QAccessible::Window);
    HoldRole(board, QAccessible::Canvas);
    for (QLabel* label : window.findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (control == nullptr) {
            continue;
        }
        if (auto* box = qobject_cast<SpinEdit*>(control)) {
            box->SetAccessibleLabel(label->text());
        } else {
            control->setAccessibleName(label->text());
        }
    }
    board.setAccessibleName(QStringLiteral("Board"));
    board.setAccessibleDescription(BoardUsage);
    board.setFocusPolicy(Qt::TabFocus);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    connect(escape, &QShortcut::activated, this,
            [this] { FBoard.setFocus(Qt::ShortcutFocusReason); });
    FThrottle->setSingleShot(true);
    FThrottle->setInterval(DescriptionInterval);
    connect(FThrottle, &QTimer::timeout, this, [this] { Apply(); });
}

QString AccessibleWindow::NoteText(double pitch, int loudness) {
    const int semitone = static_cast<int>(std::trunc(pitch + 0.5));
    const long cents = std::lround((pitch - semitone) * 100.0);
    return QString::fromStdString(NoteName(semitone, true)) +
           (cents < 0 ? QStringLiteral(" ") : QStringLiteral(" +")) + QString::number(cents) +
           QStringLiteral(" cents, loudness ") + QString::number(loudness);
}

void AccessibleWindow::NoteSounding(double pitch, int loudness) {
    Post(NoteText(pitch, loudness));
}

void AccessibleWindow::Silent() {
    Post(BoardUsage);
}

void AccessibleWindow::Post(const QString& description) {
    FPending = description;
    if (!FThrottle->isActive()) {
        Apply();
    }
}

void AccessibleWindow::Apply() {
    if (FPending == FBoard.accessibleDescription()) {
        return;
    }
    // Sends the description's change to the screen reader; the next waits for the timer.
    FBoard.setAccessibleDescription(FPending);
    FThrottle->start();
}

} // namespace aerolyre
