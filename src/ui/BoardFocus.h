// The keyboard focus of the board while the computer's keys play on it: the board has it at the
// start and after a click on it; Tab reaches it as any control, and Esc gives it back (see
// AccessibleWindow). While the keys do not play, a click leaves the focus where it is.
#pragma once

#include <QObject>

class QWidget;

namespace aerolyre {

class BoardFocus : public QObject {
    Q_OBJECT
public:
    /// board is the board; window owns this object. Both must outlive it. Follows keys.
    BoardFocus(QWidget& window, QWidget& board, bool keys);

    /// The keys play (the board takes the focus now, and at a click) or not (Tab only). The
    /// first time the keys play, held keys are asked to repeat as presses only; a refusal goes
    /// to the log.
    void Follow(bool keys);

private:
    QWidget& FBoard;
    bool FAskedForPressOnlyRepeats = false;
};

} // namespace aerolyre
