// Finds a menu's entry as a user does, by its text as it shows (without its mnemonic's '&').
#pragma once

#include "ui/Mnemonics.h"

#include <QAction>
#include <QMenu>

namespace aerolyre {

/// The menu's action with the text, searched through its submenus; nullptr when none.
inline QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (WithoutMnemonic(action->text()) == text) {
            return action;
        }
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(action->menu(), text)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace aerolyre
