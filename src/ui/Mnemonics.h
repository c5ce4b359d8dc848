// Keyboard mnemonics for menus and dialogs: each entry of a menu gets a letter of its own
// (Alt and the letter, or the letter alone while the menu is open), and the underline under
// it shows only while Alt is held, so that the entries read as before at rest.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QMenu;
class QWidget;

namespace aerolyre {

/// text with each '&' doubled, so that it shows as written and marks no mnemonic.
QString EscapeAmpersands(const QString& text);

/// text as it shows: a mnemonic's '&' removed, a doubled '&' as one.
QString WithoutMnemonic(const QString& text);

/// texts, each with a mnemonic unique among them: a text keeps the one it has, else gets the
/// first letter or digit not yet taken (case aside), a word's first letter before the others;
/// a text with no free letter or digit gets none. Texts are taken as Qt reads them ("&&" is a
/// written '&').
QStringList WithMnemonics(const QStringList& texts);

/// Gives every entry of menu and of its submenus a mnemonic unique within its menu
/// (WithMnemonics).
void AssignMnemonics(QMenu& menu);
/// Gives each of buttons (a dialog's) a mnemonic unique among them (WithMnemonics).
void AssignMnemonics(const QList<QAbstractButton*>& buttons);

/// widget (a menu, a dialog) and, for a menu, its submenus underline mnemonics only while Alt
/// is held; the style stays the application's in every other respect.
void UnderlineMnemonicsWithAlt(QWidget& widget);

} // namespace aerolyre
