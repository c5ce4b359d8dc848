/*
 * Moves the controls of a window's top row between the window and a popup shelf as the window's
 * width changes. The constructor records the controls and their places once, as items in order of
 * x; after that, a resize of the window reaches Lay through the event filter. Lay finds how many
 * leading items fit, has PutBack or Shelve place each one, and calls SetTabOrder when that count
 * changes. FFitting keeps the count, which also tells OpenShelf where the shelf's items begin.
 */
#include "ui/OverflowRow.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace aerolyre {

namespace {

// With Gap on both sides the button takes 32 pixels off the row's width in Lay.
constexpr int MoreWidth = 24;
constexpr int MoreTop = 6;
constexpr int MoreHeight = 22;
// Between the More button and the window's edge, and around the shelf's controls.
constexpr int Gap = 4;

} // namespace

OverflowRow::OverflowRow(QWidget& window, QWidget& board)
    : QObject(&window), FWindow(window), FBoard(board), FMore(new QToolButton(&window)),
      FShelf(new QFrame(&window, Qt::Popup)) {
    std::vector<QWidget*> row;
    // FMore and FShelf are already children of the window here: the first is left out by name, the
    // second because a popup counts as a window.
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != &board && widget != FMore && !widget->isHidden() &&
            !widget->isWindow() && widget->y() < board.y()) {
            row.push_back(widget);
        }
    }
    // From left to right, so that the item of a label exists by the time the buddy at its right
    // looks for it.
    std::stable_sort(row.begin(), row.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (QWidget* widget : row) {
        // A label shows its whole text, from its left edge.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const int text = label->fontMetrics().horizontalAdvance(label->text()) +
                             2 * (label->margin() + label->frameWidth());
            // Must come before the geometry is recorded below, so that places and bounds hold the
            // widened label.
            label->resize(std::max(label->width(), text), label->height());
        }
        const auto buddyOf = [widget](const Item& item) {
            const auto* label = qobject_cast<QLabel*>(item.widgets.front());
            return label != nullptr && label->buddy() == widget;
        };
        // A widget whose label already has an item joins it, and bounds grows to cover both, so
        // they fit or go to the shelf together.
        if (auto found = std::find_if(FItems.begin(), FItems.end(), buddyOf);
            found != FItems.end()) {
            found->widgets.push_back(widget);
            found->places.push_back(widget->geometry());
            found->bounds |= widget->geometry();
        } else {
            FItems.push_back({{widget}, {widget->geometry()}, widget->geometry()});
        }
    }
    // Never a count of fitting items: the first Lay sets the tab order.
    FFitting = FItems.size() + 1;

    FMore->setText(QStringLiteral("»"));
    FMore->setAccessibleName(QStringLiteral("More"));
    FMore->setToolTip(QStringLiteral("More"));
    FMore->setFocusPolicy(Qt::TabFocus);
    FMore->hide();
    // A popup, as the Options menu is: events go on being handled while it is open.
    connect(FMore, &QToolButton::pressed, this, [this] { OpenShelf(); });
    FShelf->setFrameShape(QFrame::StyledPanel);
    FShelf->setAccessibleName(QStringLiteral("More"));
    FShelf->installEventFilter(this);
    window.installEventFilter(this);
    Lay();
}

void OverflowRow::OpenShelf() {
    // The right edges meet: with the button 24 wide and a shelf of 150, the shelf starts 126 to
    // the left of the button.
    FShelf->move(FMore->mapToGlobal(QPoint(FMore->width() - FShelf->width(), FMore->height())));
    FShelf->show();
    if (FFitting < FItems.size()) {
        for (QWidget* widget : FItems[FFitting].widgets) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
                widget->setFocus(Qt::PopupFocusReason);
                break;
            }
        }
    }
}

bool OverflowRow::eventFilter(QObject* watched, QEvent* event) {
    // The window already has its new width when this event arrives; the event then goes on to the
    // window.
    if (watched == &FWindow && event->type() == QEvent::Resize) {
        Lay();
    } else if (watched == FShelf && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Back to the button that opened it, as a menu goes.
        FShelf->hide();
        FMore->setFocus(Qt::PopupFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void OverflowRow::Lay() {
    const int width = FWindow.width();
    std::size_t fitting = FItems.size();
    // The row is first tried without the button, judged by its last item. right() is the last
    // pixel inside, so in a width of 400 an item ending at 399 fits. Otherwise the button's room
    // comes off: the limit is 368, and an item ending at 367 stays.
    if (!FItems.empty() && FItems.back().bounds.right() >= width) {
        const int limit = width - Gap - MoreWidth - Gap;
        fitting = 0;
        // Stops at the first item that does not fit; those after it are shelved too, which keeps
        // the order.
        while (fitting < FItems.size() && FItems[fitting].bounds.right() < limit) {
            ++fitting;
        }
    }
    // Where the next shelved item goes, and in the end the shelf's height: two items 22 high lie
    // at 4 and 30 and make it 56.
    int top = Gap;
    int shelfWidth = 0;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i < fitting) {
            PutBack(FItems[i]);
        } else {
            Shelve(FItems[i], top);
            top += FItems[i].bounds.height() + Gap;
            shelfWidth = std::max(shelfWidth, FItems[i].bounds.width());
        }
    }
    FShelf->setFixedSize(shelfWidth + 2 * Gap, top);
    FMore->setGeometry(width - Gap - MoreWidth, MoreTop, MoreWidth, MoreHeight);
    FMore->setVisible(fitting < FItems.size());
    if (fitting == FItems.size()) {
        FShelf->hide();
    }
    // The fitting items are always the leading ones, so an equal count means the same split and
    // the tab order still holds.
    if (fitting != FFitting) {
        FFitting = fitting;
        SetTabOrder();
    }
}

void OverflowRow::PutBack(const Item& item) {
    for (std::size_t i = 0; i < item.widgets.size(); ++i) {
        QWidget* widget = item.widgets[i];
        // A control already in the window is left alone. setParent hides a widget and resets its
        // position, hence the geometry and show after it.
        if (widget->parentWidget() != &FWindow) {
            widget->setParent(&FWindow);
            widget->setGeometry(item.places[i]);
            widget->show();
        }
    }
}

void OverflowRow::Shelve(const Item& item, int top) {
    for (std::size_t i = 0; i < item.widgets.size(); ++i) {
        QWidget* widget = item.widgets[i];
        if (widget->parentWidget() != FShelf) {
            widget->setParent(FShelf);
            widget->show();
        }
        // Done even for a widget already on the shelf, since an item newly shelved before it
        // pushes it down. Offsets within the item are kept: a label at x 100 and its buddy at 160
        // go to 4 and 64.
        widget->move(Gap + item.places[i].x() - item.bounds.x(),
                     top + item.places[i].y() - item.bounds.y());
    }
}

void OverflowRow::SetTabOrder() {
    std::vector<QWidget*> window;
    std::vector<QWidget*> shelf;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        for (QWidget* widget : FItems[i].widgets) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
                (i < FFitting ? window : shelf).push_back(widget);
            }
        }
    }
    if (FFitting < FItems.size()) {
        window.push_back(FMore);
    }
    window.push_back(&FBoard);
    // Two chains, as the popup is a window of its own and setTabOrder links only widgets of the
    // same window. Each call puts a widget after the one before it, so the pairs go in order.
    for (const std::vector<QWidget*>* chain : {&window, &shelf}) {
        for (std::size_t i = 1; i < chain->size(); ++i) {
            QWidget::setTabOrder((*chain)[i - 1], (*chain)[i]);
        }
    }
}

} // namespace aerolyre
