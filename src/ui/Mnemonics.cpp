/*
 * Puts '&' marks into the texts of menu entries and buttons, and has widgets draw the underlines
 * only during Alt. WithMnemonics works on plain texts; both AssignMnemonics collect texts, pass
 * them through it and write the results back by index. UnderlineMnemonicsWithAlt pairs one shared
 * style, which decides at painting time whether to underline, with a watcher for each widget that
 * asks for the painting.
 */
#include "ui/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>

#include <set>

namespace aerolyre {

namespace {

// The index of the mnemonic's character in text, or -1.
qsizetype MnemonicIndex(const QString& text) {
    // Stops one short of the end, so a lone '&' as the last character marks nothing. "Save &As"
    // gives 6, "R&&B" gives -1.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return i + 1;
            }
            ++i; // a written '&'
        }
    }
    return -1;
}

// The first free letter or digit of text, a word's first one before the others; -1 if none.
qsizetype FreeCharacter(const QString& text, const std::set<QChar>& taken) {
    // The fallback: the first free character inside a word, used only when no word has a free
    // first one. With o and p taken, "Options" gives 2, the t.
    qsizetype other = -1;
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;
            wordStart = true;
            continue;
        }
        const bool usable = c.isLetterOrNumber() && taken.count(c.toLower()) == 0;
        if (usable && wordStart) {
            return i;
        }
        if (usable && other < 0) {
            other = i;
        }
        wordStart = !c.isLetterOrNumber();
    }
    return other;
}

// The application's style with mnemonics underlined only while Alt is held.
class AltUnderlineStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // Asked of the keyboard itself at each call, not of the last event handled, so a repaint
        // sees Alt as it is then.
        if (hint == SH_UnderlineShortcut) {
            return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0 ? 1 : 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Repaints a widget when Alt goes down or up, so that its underlines follow.
class AltWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && watched->isWidgetType()) {
            // This only queues the repaint; the key event still goes on to the widget, as the base
            // filter returns false.
            static_cast<QWidget*>(watched)->update();
        }
        return QObject::eventFilter(watched, event);
    }
};

QStyle* SharedStyle() {
    // Made once, on the first call, which therefore needs the QApplication to exist. A proxy takes
    // ownership of its base style, hence a new one created by name and not the application's own
    // object.
    static QStyle* style = [] {
        // Made from the style in use (which -style may have chosen), owned by the application.
        auto* proxy = new AltUnderlineStyle(QStyleFactory::create(qApp->style()->name()));
        proxy->setParent(qApp);
        return proxy;
    }();
    return style;
}

} // namespace

QString EscapeAmpersands(const QString& text) {
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Whatever follows an '&' is taken as it is: "&Save" gives "Save", "R&&B" gives "R&B". A
        // last '&' has nothing after it and stays.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

QStringList WithMnemonics(const QStringList& texts) {
    // Existing mnemonics are gathered from all texts first, so that an early text cannot take a
    // letter that a later one already has: "Open", "Options", "&Print" become "&Open", "Op&tions",
    // "&Print".
    std::set<QChar> taken;
    for (const QString& text : texts) {
        if (const qsizetype at = MnemonicIndex(text); at >= 0) {
            taken.insert(text[at].toLower());
        }
    }
    QStringList marked;
    for (const QString& text : texts) {
        // A text with a mnemonic, or without a free character, passes unchanged. The result thus
        // has one text for each input, in the same order, which the callers' indexing relies on.
        const qsizetype at = MnemonicIndex(text) < 0 ? FreeCharacter(text, taken) : -1;
        if (at >= 0) {
            taken.insert(text[at].toLower());
            marked << text.left(at) + u'&' + text.mid(at);
        } else {
            marked << text;
        }
    }
    return marked;
}

void AssignMnemonics(QMenu& menu) {
    QList<QAction*> entries;
    QStringList texts;
    for (QAction* action : menu.actions()) {
        // A submenu starts with no letters taken; its title still counts as an entry of this menu.
        if (action->menu() != nullptr) {
            AssignMnemonics(*action->menu());
        }
        if (!action->isSeparator() && !action->text().isEmpty()) {
            entries << action;
            texts << action->text();
        }
    }
    const QStringList marked = WithMnemonics(texts);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i]->setText(marked[i]);
    }
}

void AssignMnemonics(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons) {
        texts << button->text();
    }
    const QStringList marked = WithMnemonics(texts);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        buttons[i]->setText(marked[i]);
    }
}

void UnderlineMnemonicsWithAlt(QWidget& widget) {
    // A menu made again keeps its style and its one watcher.
    if (widget.style() != SharedStyle()) {
        // setStyle does not take ownership, so many widgets can share the one style.
        widget.setStyle(SharedStyle());
        widget.installEventFilter(new AltWatcher(&widget));
    }
    // Outside the check above, as a menu filled again may hold new submenus although it has the
    // style itself.
    if (auto* menu = qobject_cast<QMenu*>(&widget)) {
        for (const QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                UnderlineMnemonicsWithAlt(*action->menu());
            }
        }
    }
}

} // namespace aerolyre
