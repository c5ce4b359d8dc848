// The keyboard focus of the board while the computer's keys play on it: the board has it at the
// start and after a click on it, Tab reaches it as any control, and Esc in any other control of
// the window gives it back. While the keys do not play, the board takes no focus.
#pragma once

#include <QObject>

class QWidget;

namespace aerolyre {

class BoardFocus : public QObject {
    Q_OBJECT
public:
    /// Watches window's keys; board is the board. Both must outlive this object, which window
    /// owns.
    BoardFocus(QWidget& window, QWidget& board);

    /// The keys play (the board takes the focus now) or not (it gives it up). The first time
    /// the keys play, held keys are asked to repeat as presses only; a refusal goes to the log.
    void Follow(bool keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FBoard;
    bool FKeys = false;
    bool FAskedForPressOnlyRepeats = false;
};

} // namespace aerolyre
