// The Options button at the right end of the settings row and its menu, made from the option
// table: a check mark for each toggle, a submenu of values for each choice (with an entry
// that asks for a file when the choice has one; listed afresh each time it opens when its
// values change while the program runs), an entry that asks for a file for each file, and the
// presets' submenu (Save as…, the presets, Delete…, Open file…), in the table's order. A change
// that would set two options that cannot go together is refused with the reason, and the
// options stay as they were. The button holds the options and says which one the user changed;
// the presets saved and deleted go to the settings it is given.
#pragma once

#include "options/OptionTable.h"
#include "options/SettingsControl.h"

#include <QToolButton>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace aerolyre {

class OptionsButton : public QToolButton {
    Q_OBJECT
public:
    /// The menu is made from table, which must outlive the button.
    explicit OptionsButton(const OptionTable& table, QWidget* parent = nullptr);

    /// Shows options in the menu; no handler runs.
    void SetOptions(const StartOptions& options);
    const StartOptions& Options() const { return FOptions; }
    /// Takes from options the values that the menu does not show (the settings row, the
    /// port), so that a preset changes only what it names and Save as… saves what plays.
    void Follow(const StartOptions& options);
    /// Where Save as… and Delete… go; nullptr (the start): those entries do nothing.
    void SetSettings(SettingsControl* settings) { FSettings = settings; }

    /// Save as…, with the name the user gave: the options as the player's preset name, then
    /// the menu offers it. Throws std::runtime_error with the reason when it cannot (a name
    /// that cannot be a file's, a file that cannot be written, no settings given).
    void SavePresetAs(const std::string& name);
    /// Delete…, with the preset the user chose; throws std::runtime_error with the reason.
    void DeletePreset(const std::string& name);

    /// Runs after the user changed the option of row in the menu; Options() holds the new
    /// value.
    std::function<void(const OptionRow& row)> OnChange;
    /// Runs when the user chooses a row's following action ("Save MIDI File").
    std::function<void(const OptionRow& row)> OnAction;

    /// The file the user chose for the file entry action (as the file dialog answers):
    /// read into the options, then OnChange. A file the option does not take, or one that
    /// would conflict with another option, leaves the options as they were and throws
    /// std::runtime_error with the reason.
    void FileChosen(QAction* action, const std::string& file);

    /// The menu, for finding its entries by their text.
    QMenu* Menu() const { return FMenu; }

private:
    /// One checkable entry: a toggle, or one of a choice's values.
    struct Entry {
        QAction* action;
        const OptionRow* row;
        std::string text;    ///< a choice's text
        std::string submenu; ///< a choice's submenu
        std::string value;   ///< a choice's value when the menu was made
    };

    void Build();
    void AddEntry(const OptionRow& row);
    /// The entries of the values offered for a choice, checked as they say.
    void AddChoices(QMenu* choices, const OptionRow& row, const std::vector<OptionChoice>& offered);
    /// A live choice's entries made afresh, as its submenu opens.
    void Refill(QMenu* choices, const OptionRow& row);
    void AddFileEntry(QMenu* menu, const OptionRow& row, const std::string& text);
    void AddPresets(const OptionRow& row);
    void AskPresetName();
    void AskPresetToDelete();
    /// The menu made again once the entry that is running has returned (deleting it now would
    /// pull it from under itself).
    void RemakeLater();
    /// The choice of row that the menu shows as text in submenu, for the options as they are.
    std::optional<OptionChoice> ChoiceNow(const OptionRow& row, const std::string& text,
                                          const std::string& submenu) const;
    void Choose(const Entry& entry);
    /// The options as changed for row, unless they hold a conflict: then the check marks
    /// stay as the options are and std::runtime_error says why.
    void Take(const OptionRow& row, const StartOptions& changed);
    /// The check marks as the options are.
    void ShowChecks();
    void Change(const OptionRow& row);
    /// Whether the choices of row that the options offer differ from the menu's entries.
    bool OffersChanged(const OptionRow& row) const;
    void AskForFile(QAction* action);

    const OptionTable& FTable;
    QMenu* FMenu;
    StartOptions FOptions;
    SettingsControl* FSettings = nullptr;
    std::vector<Entry> FEntries;
};

} // namespace aerolyre
