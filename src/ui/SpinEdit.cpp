/*
 * Combines a line edit and two arrow buttons, with the edit's text as the only store of the value.
 * Typing and pasting arrive through textChanged, while arrows and arrow keys go through StepBy to
 * setValue, which calls OnChange directly. FSettingText marks the box's own writes, so that they
 * are not reported a second time. Handlers started by Qt events run inside RunHandler, whereas a
 * direct caller of setValue gets the exception itself. The event filter sees the edit's keys and
 * focus changes before the edit does.
 */
#include "ui/SpinEdit.h"

#include "ui/HandlerBoundary.h"

#include <QApplication>

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <cstdint>

namespace aerolyre {

namespace {

constexpr int ButtonWidth = 15;

// Refuses text (a paste, say) with characters that cannot be typed into the box.
class CharacterValidator : public QValidator {
public:
    CharacterValidator(QObject* parent, std::function<bool(QChar)> accepted)
        : QValidator(parent), FAccepted(std::move(accepted)) {}

    // Invalid makes the line edit reject the whole change. Only characters are judged, not the
    // number: an empty text or a lone minus is Acceptable, so the user can pass through such
    // states while typing.
    State validate(QString& input, int&) const override {
        return std::all_of(input.cbegin(), input.cend(), FAccepted) ? Acceptable : Invalid;
    }

private:
    std::function<bool(QChar)> FAccepted;
};

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FUp(new QToolButton(this)),
      FDown(new QToolButton(this)) {
    FEdit->setValidator(
        new CharacterValidator(FEdit, [this](QChar c) { return IsAcceptedCharacter(c); }));
    // The focus is in the inner edit, so its key and focus events would not reach this widget
    // without the filter.
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);

    for (QToolButton* button : {FUp, FDown}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);

    connect(FEdit, &QLineEdit::textChanged, this, [this] { TextChangedByUser(); });
    // A press steps at once and again on each auto-repeat; clicking an arrow focuses the box.
    connect(FUp, &QToolButton::pressed, this, [this] { StepBy(+1); });
    connect(FDown, &QToolButton::pressed, this, [this] { StepBy(-1); });
}

// Accepted characters need not form an integer: "1.5" fails to convert and reads as the minimum,
// as does a number too large for int.
int SpinEdit::value() const {
    bool ok = false;
    const int v = FEdit->text().toInt(&ok, 10);
    return ok ? v : FMinimum;
}

void SpinEdit::setValue(int v) {
    // Written with max and min because std::clamp is undefined when the minimum exceeds the
    // maximum; in that case this gives the minimum.
    const QString text = QString::number(std::max(FMinimum, std::min(v, FMaximum)));
    // Texts are compared, not numbers: with "007" in the box, setValue(7) rewrites it as "7" and
    // runs OnChange.
    if (text == FEdit->text()) {
        return;
    }
    ShowText(text);
    if (OnChange) {
        OnChange();
    }
}

bool SpinEdit::TextReadsAsValue() const {
    bool ok = false;
    const int v = FEdit->text().toInt(&ok, 10);
    return ok && v >= FMinimum && v <= FMaximum;
}

void SpinEdit::ShowText(const QString& text) {
    // setText emits textChanged before it returns, so the flag must be up around the call and down
    // straight after it, or later typing would go unreported.
    FSettingText = true;
    FEdit->setText(text);
    FSettingText = false;
}

bool SpinEdit::valueWithinLimits() const {
    const int v = value();
    return v >= FMinimum && v <= FMaximum;
}

QString SpinEdit::text() const {
    return FEdit->text();
}

bool SpinEdit::IsAcceptedCharacter(QChar c) const {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           QLocale().decimalPoint().contains(c);
}

// Typed text is reported even when it is outside the limits or no integer; handlers can ask
// valueWithinLimits.
void SpinEdit::TextChangedByUser() {
    if (FSettingText || !OnChange) {
        return;
    }
    RunHandler(OnChange);
}

void SpinEdit::StepBy(int direction) {
    FEdit->setFocus(Qt::OtherFocusReason);
    // Wide arithmetic: a typed value near the int limits must not overflow before limiting.
    const std::int64_t next = std::int64_t{value()} + std::int64_t{direction} * FStep;
    // The limits are put in order first, as std::clamp requires. With limits 0 to 100 and step 1,
    // a typed 500 goes to 100 on either arrow, since both 501 and 499 lie above.
    const std::int64_t limited =
        std::clamp<std::int64_t>(next, std::min(FMinimum, FMaximum), std::max(FMinimum, FMaximum));
    RunHandler([this, limited] { setValue(static_cast<int>(limited)); });
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Returning true consumes the key, so the line edit does not act on it as well.
            StepBy(key->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
        const QString typed = key->text();
        // Keys such as Backspace or Ctrl+C carry no text or a control character; they pass on to
        // the edit and do not beep.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
        if (printable && !std::all_of(typed.cbegin(), typed.cend(),
                                      [this](QChar c) { return IsAcceptedCharacter(c); })) {
            QApplication::beep();
            emit keyRefused();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus to another control corrects the value: a window switch
        // or a context menu leaves the focus with the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !TextReadsAsValue()) {
            // With limits 0 to 100, an emptied box already counted as 0, so showing "0" changes no
            // value.
            if (valueWithinLimits()) {
                // The value in effect stays (no integer, or one too large, reads as the
                // minimum); the box now shows it, and no handler runs.
                ShowText(QString::number(value()));
            } else {
                // Here the value in effect is itself outside: a typed 500 becomes 100, a real
                // change, so OnChange has to run.
                RunHandler([this] { setValue(value()); });
            }
        }
    }
    // The focus event goes on to the edit even after a correction, since the edit needs it to end
    // its own focus state.
    return QWidget::eventFilter(watched, event);
}

QSize SpinEdit::sizeHint() const {
    const QSize edit = FEdit->sizeHint();
    return {edit.width() / 2 + ButtonWidth, edit.height()};
}

void SpinEdit::SetAccessibleLabel(const QString& label) {
    setAccessibleName(label);
    // The focus lands in the inner edit, so a name on the outer widget alone would not be read
    // there.
    FEdit->setAccessibleName(label);
    FUp->setAccessibleName(label + QStringLiteral(" up"));
    FDown->setAccessibleName(label + QStringLiteral(" down"));
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Narrower than ButtonWidth, the edit gets no width and the arrows share all there is.
    const int buttonsLeft = std::max(0, width() - ButtonWidth);
    const int upHeight = height() / 2;
    FEdit->setGeometry(0, 0, buttonsLeft, height());
    FUp->setGeometry(buttonsLeft, 0, width() - buttonsLeft, upHeight);
    // The lower arrow takes the odd pixel: a height of 25 gives 12 above and 13 below.
    FDown->setGeometry(buttonsLeft, upHeight, width() - buttonsLeft, height() - upHeight);
}

} // namespace aerolyre
