// Fuzzes the spin edit's text handling offscreen with actions decoded from the input: typing
// any character, pasting, deleting, setting values, stepping by key and by arrow, losing the
// focus, under limits, steps and locales from the input. After every action the box must hold
// only characters that can be typed, read its text by the rules (an integer as it is, even
// outside the limits; anything else as the minimum), and have run its change handler once per
// change of its text (losing the focus shows a text that was no integer as the minimum
// without a change).
#include "support/ChoiceSource.h"
#include "ui/SpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace aerolyre;

namespace {

// Steps of one input: enough to build long texts, few enough to keep each input quick.
constexpr int MaxActions = 200;

void Fail(const std::string& what, const std::string& action, const QString& before,
          const SpinEdit& box) {
    std::fprintf(stderr,
                 "spin edit, %s: %s\n  text before \"%s\", after \"%s\", limits %d..%d, "
                 "step %d, locale %s\n",
                 action.c_str(), what.c_str(), before.toStdString().c_str(),
                 box.text().toStdString().c_str(), box.minimum(), box.maximum(), box.singleStep(),
                 QLocale().name().toStdString().c_str());
    std::abort();
}

bool Typable(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           QLocale().decimalPoint().contains(c);
}

// The int that an optional sign and decimal digits give; none for any other text (empty, a
// lone sign, a fraction, too large for an int).
std::optional<long long> IntegerOf(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 1LL + INT_MAX) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return value;
}

// What the box's text reads as: its integer, or the minimum for any other text.
long long ReadsAs(const QString& text, int minimum) {
    return IntegerOf(text).value_or(minimum);
}

QString Limited(long long value, const SpinEdit& box) {
    return QString::number(std::clamp<long long>(value, box.minimum(), box.maximum()));
}

QChar AnyCharacter(ChoiceSource& choices) {
    static const char16_t usual[] = u"0123456789+-.,e x\u00e9\u066b\u0660\uff11";
    if (choices.Below(4) != 0) {
        return QChar(usual[choices.Below(std::size(usual) - 1)]);
    }
    const auto code = static_cast<char16_t>(choices.Below(0xD800)); // no lone surrogates
    return QChar(code == 0 ? u'0' : code);
}

int AnyInt(ChoiceSource& choices) {
    if (choices.Below(2) == 0) {
        return static_cast<int>(choices.Below(300)) - 100;
    }
    static constexpr int edges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 127, 128, INT_MAX - 1, INT_MAX};
    return choices.Below(3) == 0 ? static_cast<int>(choices.Bits())
                                 : edges[choices.Below(std::size(edges))];
}

void SendKey(QLineEdit* edit, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(edit, &release);
}

// The text after typing or pasting: the characters replace the selection or go in at the
// cursor when every one of them can be typed; otherwise the text stays as it is.
QString Inserted(const QLineEdit& edit, const QString& typed) {
    QString text = edit.text();
    if (!std::all_of(typed.cbegin(), typed.cend(), Typable)) {
        return text;
    }
    qsizetype at = edit.cursorPosition();
    if (edit.hasSelectedText()) {
        at = edit.selectionStart();
        text.remove(at, edit.selectedText().size());
    }
    return text.insert(at, typed);
}

QToolButton* Arrow(const SpinEdit& box, Qt::ArrowType type) {
    for (QToolButton* button : box.findChildren<QToolButton*>()) {
        if (button->arrowType() == type) {
            return button;
        }
    }
    return nullptr;
}

void SetLocale(ChoiceSource& choices) {
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Arabic, QLocale::Egypt),
                                      QLocale(QLocale::Japanese, QLocale::Japan)};
    QLocale::setDefault(locales[choices.Below(std::size(locales))]);
}

void SetLimits(SpinEdit& box, ChoiceSource& choices) {
    // The window's boxes first (channel, voice, note, range), then any ordered pair.
    static constexpr int windowLimits[][2] = {{1, 16}, {1, 128}, {33, 100}, {1, 36}};
    if (choices.Below(2) == 0) {
        const auto& limits = windowLimits[choices.Below(std::size(windowLimits))];
        box.setMinimum(limits[0]);
        box.setMaximum(limits[1]);
    } else {
        const int a = AnyInt(choices);
        const int b = AnyInt(choices);
        box.setMinimum(std::min(a, b));
        box.setMaximum(std::max(a, b));
    }
    static constexpr int steps[] = {1, 2, 10, INT_MAX};
    box.setSingleStep(steps[choices.Below(std::size(steps))]);
}

// What an action must leave: the text, when the action decides it, and how often the change
// handler runs. Unset runs: once when the text changed, at most once when not (the edit line
// reports some edits that leave the text as it was, such as a digit typed over itself).
struct Expected {
    std::optional<QString> text;
    std::optional<int> runs;
};

// Typing or pasting runs the handler once when the characters go in, never when refused.
Expected Inserting(const QLineEdit& edit, const QString& typed) {
    const QString text = Inserted(edit, typed);
    const bool accepted = std::all_of(typed.cbegin(), typed.cend(), Typable);
    return {text, accepted ? 1 : 0};
}

// Setting, stepping and correcting run the handler only when they change the text.
Expected Setting(const QString& before, const QString& text) {
    return {text, text != before ? 1 : 0};
}

Expected Act(SpinEdit& box, ChoiceSource& choices, std::string& action) {
    QLineEdit* edit = box.lineEdit();
    const QString before = box.text();
    switch (choices.Below(10)) {
    case 0:
    case 1: {
        const QChar c = AnyCharacter(choices);
        const Expected expected = Inserting(*edit, QString(c));
        action = "typing U+" + QString::number(c.unicode(), 16).toStdString();
        const bool digit = c >= u'0' && c <= u'9';
        SendKey(edit, digit ? Qt::Key_0 + (c.unicode() - u'0') : 0, QString(c));
        return expected;
    }
    case 2: {
        QString pasted;
        for (std::uint32_t n = 1 + choices.Below(12); n > 0; --n) {
            pasted += AnyCharacter(choices);
        }
        const Expected expected = Inserting(*edit, pasted);
        action = "pasting \"" + pasted.toStdString() + "\"";
        edit->insert(pasted);
        return expected;
    }
    case 3:
        action = "backspace";
        SendKey(edit, Qt::Key_Backspace);
        return {};
    case 4: {
        static constexpr int moves[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right,
                                        Qt::Key_Delete};
        const int key = moves[choices.Below(std::size(moves))];
        action = "key " + std::to_string(key);
        SendKey(edit, key);
        return {};
    }
    case 5:
        action = "select all";
        edit->selectAll();
        return {before, 0};
    case 6: {
        const int v = AnyInt(choices);
        action = "setValue(" + std::to_string(v) + ")";
        box.setValue(v);
        return Setting(before, Limited(v, box));
    }
    case 7:
    case 8: {
        const int direction = choices.Below(2) == 0 ? 1 : -1;
        const long long next = static_cast<long long>(box.value()) +
                               static_cast<long long>(direction) * box.singleStep();
        action = direction > 0 ? "step up" : "step down";
        if (choices.Below(2) == 0) {
            SendKey(edit, direction > 0 ? Qt::Key_Up : Qt::Key_Down);
        } else if (QToolButton* arrow = Arrow(box, direction > 0 ? Qt::UpArrow : Qt::DownArrow)) {
            arrow->click();
        }
        return Setting(before, Limited(next, box));
    }
    default: {
        // A text that reads as a value within the limits stays; one that reads as the
        // minimum without saying so (no integer) is rewritten to it without a change being
        // reported; a value outside the limits becomes the nearest limit, as a change.
        const long long v = ReadsAs(before, box.minimum());
        const bool withinLimits = v >= box.minimum() && v <= box.maximum();
        action = "focus out";
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        if (withinLimits && IntegerOf(before)) {
            return Setting(before, before);
        }
        if (withinLimits) {
            return {QString::number(v), 0};
        }
        return Setting(before, Limited(v, box));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "spinedit_fuzzer";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the exit handlers would run after
    // Qt's own globals are gone.
    static QApplication* app = new QApplication(argc, argv);
    return app != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteChoices choices(data, size);
    SetLocale(choices);
    SpinEdit box;
    SetLimits(box, choices);
    box.setValue(AnyInt(choices));
    int changes = 0;
    box.OnChange = [&changes] { ++changes; };
    box.show();

    for (int i = 0; i < MaxActions && !choices.Exhausted(); ++i) {
        const QString before = box.text();
        const int changesBefore = changes;
        std::string action;
        const Expected expected = Act(box, choices, action);
        const QString after = box.text();
        if (!std::all_of(after.cbegin(), after.cend(), Typable)) {
            Fail("holds a character that cannot be typed", action, before, box);
        }
        if (expected.text && after != *expected.text) {
            Fail("should hold \"" + expected.text->toStdString() + "\"", action, before, box);
        }
        if (box.value() != ReadsAs(after, box.minimum())) {
            Fail("reads as " + std::to_string(box.value()) + ", not " +
                     std::to_string(ReadsAs(after, box.minimum())),
                 action, before, box);
        }
        const int runs = changes - changesBefore;
        const bool runsRight =
            expected.runs ? runs == *expected.runs : runs == 1 || (runs == 0 && after == before);
        if (!runsRight) {
            Fail("ran its change handler " + std::to_string(runs) + " times", action, before, box);
        }
    }
    return 0;
}
