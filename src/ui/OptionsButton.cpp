#include "ui/OptionsButton.h"

#include "options/OptionText.h"
#include "options/SettingsText.h"
#include "ui/HandlerBoundary.h"
#include "ui/MessageBox.h"
#include "ui/Mnemonics.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>

#include <map>
#include <stdexcept>

namespace aerolyre {

namespace {

// A text of the option table in the player's language, as a menu shows it as written (a
// tuning's file name may hold an '&'); a name (a file's, a preset's, a MIDI source's) has no
// translation and stays as it is.
QString Text(const std::string& text) {
    return EscapeAmpersands(QCoreApplication::translate(OptionTextContext, text.c_str()));
}

// A reason that follows an option's name on the command line (": cannot read ...", " takes
// ..."), as a sentence of its own for a message box.
std::string Sentence(std::string reason) {
    reason.erase(0, reason.find_first_not_of(": "));
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') {
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    }
    return reason;
}

} // namespace

OptionsButton::OptionsButton(const OptionTable& table, QWidget* parent)
    : QToolButton(parent), FTable(table), FMenu(new QMenu(this)) {
    setText(tr("Options"));
    // A popup, not a nested event loop (QMenu::exec, which a button's own menu uses): events
    // go on being handled while the menu is open, as with the device list.
    connect(this, &QToolButton::pressed, this,
            [this] { FMenu->popup(mapToGlobal(rect().bottomLeft())); });
    Build();
}

void OptionsButton::SetOptions(const StartOptions& options) {
    FOptions = options;
    // A value given on the command line that the menu does not offer gets an entry.
    Build();
}

void OptionsButton::Follow(const StartOptions& options) {
    for (const OptionRow& row : FTable.Rows()) {
        if (row.menu == MenuEntry::None && row.remembered) {
            CopyOption(row, options, FOptions);
        }
    }
}

void OptionsButton::Build() {
    FMenu->clear();
    FEntries.clear();
    for (const OptionRow& row : FTable.Rows()) {
        if (row.menu == MenuEntry::None) {
            continue;
        }
        if (row.menuGroup) {
            FMenu->addSeparator();
        }
        AddEntry(row);
        if (!row.menuAction.empty()) {
            connect(FMenu->addAction(Text(row.menuAction)), &QAction::triggered, this,
                    [this, &row] {
                        if (OnAction) {
                            RunHandler([this, &row] { OnAction(row); });
                        }
                    });
        }
    }
    ShowChecks();
    AssignMnemonics(*FMenu);
    UnderlineMnemonicsWithAlt(*FMenu);
}

void OptionsButton::AddEntry(const OptionRow& row) {
    switch (row.menu) {
    case MenuEntry::None:
        break;
    case MenuEntry::Toggle: {
        QAction* toggle = FMenu->addAction(Text(row.menuText));
        toggle->setCheckable(true);
        FEntries.push_back({toggle, &row, {}, {}, {}});
        connect(toggle, &QAction::triggered, this, [this, &row](bool on) {
            RunHandler([this, &row, on] {
                StartOptions changed = FOptions;
                row.turn(changed, on);
                Take(row, changed);
            });
        });
        break;
    }
    case MenuEntry::Choice: {
        QMenu* choices = FMenu->addMenu(Text(row.menuText));
        if (row.liveChoices) {
            connect(choices, &QMenu::aboutToShow, this,
                    [this, choices, &row] { RunHandler([&] { Refill(choices, row); }); });
        } else {
            AddChoices(choices, row, row.choices(FOptions));
        }
        break;
    }
    case MenuEntry::File:
        AddFileEntry(FMenu, row, row.menuText);
        break;
    case MenuEntry::Presets:
        AddPresets(row);
        break;
    }
}

void OptionsButton::AddPresets(const OptionRow& row) {
    QMenu* presets = FMenu->addMenu(Text(row.menuText));
    connect(presets->addAction(tr("Save as…")), &QAction::triggered, this,
            [this] { AskPresetName(); });
    presets->addSeparator();
    // Each preset loads when chosen; none is checked, as a preset only sets what it names.
    for (const OptionChoice& choice : row.choices(FOptions)) {
        QAction* action = presets->addAction(QString::fromStdString(choice.text));
        FEntries.push_back({action, &row, choice.text, choice.submenu, choice.value});
        connect(action, &QAction::triggered, this,
                [this, entry = FEntries.back()] { Choose(entry); });
    }
    presets->addSeparator();
    connect(presets->addAction(tr("Delete…")), &QAction::triggered, this,
            [this] { AskPresetToDelete(); });
    AddFileEntry(presets, row, row.fileEntry);
}

void OptionsButton::AskPresetName() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Save as preset"),
                              tr("The preset's name (one of yours of that name is replaced):"),
                              QLineEdit::Normal, QString(), &ok);
    if (ok) {
        RunHandler([this, &name] { SavePresetAs(name.toStdString()); });
    }
}

void OptionsButton::AskPresetToDelete() {
    QStringList own;
    for (const Preset& preset : FTable.Presets()) {
        if (preset.own) {
            own << QString::fromStdString(preset.name);
        }
    }
    if (own.isEmpty()) {
        MessageBox::Show(
            tr("There is no preset of yours to delete; those that ship with the program stay."));
        return;
    }
    bool ok = false;
    const QString name = QInputDialog::getItem(this, tr("Delete preset"),
                                               tr("The preset to delete:"), own, 0, false, &ok);
    if (ok) {
        RunHandler([this, &name] { DeletePreset(name.toStdString()); });
    }
}

void OptionsButton::SavePresetAs(const std::string& name) {
    if (FSettings == nullptr) {
        throw std::runtime_error("No presets are kept here.");
    }
    FSettings->SavePreset(name, FOptions);
    RemakeLater();
}

void OptionsButton::DeletePreset(const std::string& name) {
    if (FSettings == nullptr) {
        throw std::runtime_error("No presets are kept here.");
    }
    FSettings->DeletePreset(name);
    RemakeLater();
}

void OptionsButton::RemakeLater() {
    QMetaObject::invokeMethod(
        this, [this] { Build(); }, Qt::QueuedConnection);
}

void OptionsButton::AddChoices(QMenu* choices, const OptionRow& row,
                               const std::vector<OptionChoice>& offered) {
    // One exclusive group for the choice's own entries and one for each submenu's.
    std::map<std::string, std::pair<QMenu*, QActionGroup*>> groups;
    groups[{}] = {choices, new QActionGroup(choices)};
    bool afterSubmenu = false;
    for (const OptionChoice& choice : offered) {
        auto& [menu, group] = groups[choice.submenu];
        if (menu == nullptr) {
            menu = choices->addMenu(Text(choice.submenu));
            group = new QActionGroup(menu);
        }
        if (choice.submenu.empty() && afterSubmenu) {
            choices->addSeparator();
        }
        afterSubmenu = !choice.submenu.empty();
        QAction* action = menu->addAction(Text(choice.text));
        action->setCheckable(true);
        action->setChecked(choice.checked);
        group->addAction(action);
        FEntries.push_back({action, &row, choice.text, choice.submenu, choice.value});
        // The entry as it was made: a live choice's entries go when the submenu opens again.
        connect(action, &QAction::triggered, this,
                [this, entry = FEntries.back()] { Choose(entry); });
    }
    if (!row.fileEntry.empty()) {
        choices->addSeparator();
        AddFileEntry(choices, row, row.fileEntry);
    }
}

void OptionsButton::Refill(QMenu* choices, const OptionRow& row) {
    std::erase_if(FEntries, [&row](const Entry& entry) { return entry.row == &row; });
    choices->clear();
    // The groups and submenus of the entries before, which clear leaves.
    const QObjectList children = choices->children();
    for (QObject* child : children) {
        if (qobject_cast<QActionGroup*>(child) != nullptr ||
            qobject_cast<QMenu*>(child) != nullptr) {
            delete child;
        }
    }
    AddChoices(choices, row, row.choices(FOptions));
}

void OptionsButton::AddFileEntry(QMenu* menu, const OptionRow& row, const std::string& text) {
    QAction* file = menu->addAction(Text(text));
    file->setData(QVariant::fromValue(static_cast<const void*>(&row)));
    connect(file, &QAction::triggered, this, [this, file] { AskForFile(file); });
}

std::optional<OptionChoice> OptionsButton::ChoiceNow(const OptionRow& row, const std::string& text,
                                                     const std::string& submenu) const {
    for (OptionChoice& choice : row.choices(FOptions)) {
        if (choice.text == text && choice.submenu == submenu) {
            return choice;
        }
    }
    return std::nullopt;
}

void OptionsButton::Choose(const Entry& entry) {
    RunHandler([this, &entry] {
        // The value is taken now: a root keeps the mode in use. A value only offered because
        // the command line gave it is taken as it was.
        const std::optional<OptionChoice> now = ChoiceNow(*entry.row, entry.text, entry.submenu);
        const std::string value = now ? now->value : entry.value;
        StartOptions changed = FOptions;
        if (value.empty() && entry.row->turn != nullptr) {
            entry.row->turn(changed, false);
        } else if (const std::string why = entry.row->read(changed, value); !why.empty()) {
            ShowChecks();
            throw std::runtime_error(Sentence(why));
        }
        Take(*entry.row, changed);
    });
}

void OptionsButton::Take(const OptionRow& row, const StartOptions& changed) {
    if (const OptionConflict* conflict = ConflictIn(changed)) {
        ShowChecks(); // the entry chosen goes back to how the options are
        throw std::runtime_error(Sentence(Text(conflict->why).toStdString()));
    }
    FOptions = changed;
    Change(row);
}

void OptionsButton::ShowChecks() {
    for (const Entry& entry : FEntries) {
        // Presets are not checked; a live choice's entries are listed, and checked, afresh when
        // the submenu opens.
        if (entry.row->menu == MenuEntry::Presets || entry.row->liveChoices) {
            continue;
        }
        if (entry.row->menu == MenuEntry::Toggle) {
            entry.action->setChecked(entry.row->isOn(FOptions));
        } else {
            const auto choice = ChoiceNow(*entry.row, entry.text, entry.submenu);
            entry.action->setChecked(choice && choice->checked);
        }
    }
}

void OptionsButton::AskForFile(QAction* action) {
    const auto* row = static_cast<const OptionRow*>(action->data().value<const void*>());
    const QString file = QFileDialog::getOpenFileName(
        this, WithoutMnemonic(action->text()), QString(), QString::fromStdString(row->fileFilter));
    if (!file.isEmpty()) {
        RunHandler([this, action, &file] { FileChosen(action, file.toStdString()); });
    }
}

void OptionsButton::FileChosen(QAction* action, const std::string& file) {
    const auto* row = static_cast<const OptionRow*>(action->data().value<const void*>());
    if (row == nullptr || (row->menu != MenuEntry::File && row->fileEntry.empty())) {
        throw std::logic_error("Not a file entry of the Options menu");
    }
    StartOptions changed = FOptions;
    if (const std::string why = row->read(changed, file); !why.empty()) {
        throw std::runtime_error(Sentence(why));
    }
    Take(*row, changed);
}

bool OptionsButton::OffersChanged(const OptionRow& row) const {
    std::vector<std::string> shown;
    for (const Entry& entry : FEntries) {
        if (entry.row == &row) {
            shown.push_back(entry.text);
        }
    }
    std::vector<std::string> offered;
    for (const OptionChoice& choice : row.choices(FOptions)) {
        offered.push_back(choice.text);
    }
    return shown != offered;
}

void OptionsButton::Change(const OptionRow& row) {
    ShowChecks();
    // A file chosen is offered beside the choice's others.
    if (!row.fileEntry.empty() && row.menu != MenuEntry::Presets && OffersChanged(row)) {
        RemakeLater();
    }
    if (OnChange) {
        RunHandler([this, &row] { OnChange(row); });
    }
}

} // namespace aerolyre
