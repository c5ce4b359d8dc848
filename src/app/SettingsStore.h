// The settings file and the player's presets. The file is read at start; what the player
// changes in the window is written a moment after the change (the changes of that moment
// together), whole and atomically, so that a program that ends or a second one never leaves
// half a file: the last to write wins. Nothing is written while nothing changed. A file that
// did not read wholly is kept beside it (FILE.broken, .broken.1, ...) before it is first
// written over; a file that cannot be read at all is neither read nor written over.
#pragma once

#include "options/OptionTable.h"
#include "options/RememberedSettings.h"
#include "options/SettingsControl.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace aerolyre {

class SettingsStore : public SettingsControl {
public:
    /// How long after a change the file is written: at most a few writes a second.
    static constexpr std::chrono::milliseconds WriteDelay{250};

    /// file: the settings file; presetFolder: the player's presets. table must outlive the
    /// store. Nothing is read yet.
    SettingsStore(const OptionTable& table, std::string file, std::string presetFolder);
    /// Writes what is due.
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Reads the settings file onto the defaults and returns the options it keeps. Each line
    /// that does not read goes to the table's Warn; a file that cannot be read at all is one
    /// line there, and the defaults are returned. Until this runs, nothing is kept.
    StartOptions Load();

    /// The window's settings: kept as RememberedSettings says, and written WriteDelay after
    /// the first change of a moment.
    void SettingsChanged(const StartOptions& now, const std::string& chosen) override;
    void SavePreset(const std::string& name, const StartOptions& options) override;
    void DeletePreset(const std::string& name) override;

    /// Writes what is due now and stops waiting; call it before the application object goes.
    void Flush();

private:
    void WriteDue();
    /// Copies the file that did not read wholly beside it; false, said once, when it cannot.
    bool KeepOriginal();
    void Warn(const std::string& line) const;

    const OptionTable& FTable;
    std::string FFile;
    std::string FPresetFolder;
    /// Set by Load.
    std::optional<RememberedSettings> FRemembered;
    /// The settings as the file holds them: nothing is written while the kept ones are these.
    std::string FWritten;
    /// False when the file could not be read: it is not written over.
    bool FWritable = false;
    /// The stamp of a file that did not read wholly, kept beside it before it is first
    /// written over (unless another has taken its place meanwhile).
    std::string FBrokenStamp;
    /// The last write's failure, said once.
    std::string FFailure;
    std::unique_ptr<QTimer> FTimer;
};

/// Writes text as the whole file at path, making its folder: into a new file that then takes
/// the name, so that the file is never half written. Empty on success, else why not.
std::string WriteWholeFile(const std::string& path, const std::string& text);

} // namespace aerolyre
