// The settings row at any width of the window: the controls above the board, read from left to
// right (a label with its buddy as one), stay where the window's layout put them while they
// fit; those that do not fit go, in order, onto a shelf that the "More" button (») at the
// row's right end opens, and come back once the window is wide enough again. Each label is
// made as wide as its text. Tab goes through the row's controls from left to right, then the
// More button while it shows, then the board; on the shelf, from top to bottom.
#pragma once

#include <QObject>
#include <QRect>

#include <vector>

class QFrame;
class QToolButton;
class QWidget;

namespace aerolyre {

class OverflowRow : public QObject {
    Q_OBJECT
public:
    /// The row is made of window's children, shown or not yet shown but not hidden, whose top
    /// lies above the board's; the object is a child of window and follows its resizes.
    OverflowRow(QWidget& window, QWidget& board);

    /// The More button; hidden while every control fits.
    QToolButton* MoreButton() const { return FMore; }
    /// The popup that holds the controls that do not fit, below the More button.
    QFrame* Shelf() const { return FShelf; }
    /// Opens the shelf below the More button, its first control focused.
    void OpenShelf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A label and its buddy, or one control, with their places in the window.
    struct Item {
        std::vector<QWidget*> widgets;
        std::vector<QRect> places;
        QRect bounds;
    };

    void Lay();
    void PutBack(const Item& item);
    void Shelve(const Item& item, int top);
    void SetTabOrder();

    QWidget& FWindow;
    QWidget& FBoard;
    std::vector<Item> FItems;
    QToolButton* FMore;
    QFrame* FShelf;
    std::size_t FFitting = 0;
};

} // namespace aerolyre
