// A numeric edit box with up and down arrows. Unlike QSpinBox it keeps whatever integer the
// user types until the box loses the focus, and reports every change of its text. Losing the
// focus to another control, it shows the value in effect when its text reads otherwise.
#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace aerolyre {

class SpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minimum() const { return FMinimum; }
    void setMinimum(int minimum) { FMinimum = minimum; }
    int maximum() const { return FMaximum; }
    void setMaximum(int maximum) { FMaximum = maximum; }
    int singleStep() const { return FStep; }
    void setSingleStep(int step) { FStep = step; }

    /// The integer the text holds, also one outside the limits; the minimum for an empty
    /// text or one that is no integer.
    int value() const;
    /// Limits v to minimum..maximum and writes it as decimal text. When that changes the text,
    /// OnChange runs before this returns, and whatever it throws passes on to the caller.
    void setValue(int v);
    /// True when value() lies within minimum..maximum.
    bool valueWithinLimits() const;

    QString text() const;
    QLineEdit* lineEdit() const { return FEdit; }

    QSize sizeHint() const override;

    /// Names the box and its parts for screen readers: the box and its text as label, the
    /// arrows "label up" and "label down".
    void SetAccessibleLabel(const QString& label);

    /// Runs after every change of the text: typing, cutting, pasting, stepping, setValue.
    std::function<void()> OnChange;

signals:
    /// A typed character was refused (and the beep sounded).
    void keyRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StepBy(int direction);
    /// True when the text is an integer within minimum..maximum.
    bool TextReadsAsValue() const;
    /// Writes text without reporting it as a change.
    void ShowText(const QString& text);
    void TextChangedByUser();
    bool IsAcceptedCharacter(QChar c) const;

    QLineEdit* FEdit;
    QToolButton* FUp;
    QToolButton* FDown;
    int FMinimum = 0;
    int FMaximum = 100;
    int FStep = 1;
    bool FSettingText = false;
};

} // namespace aerolyre
