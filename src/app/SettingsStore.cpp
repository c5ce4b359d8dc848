/*
 * Keeps the settings file in step with the player's changes, and saves and deletes presets. Load
 * must come first: it fills FRemembered, FWritten and FWritable, without which SettingsChanged and
 * WriteDue do nothing. A change goes into FRemembered and starts a single-shot timer; the timer or
 * Flush then runs WriteDue, which writes only when the text differs from FWritten. Settings and
 * presets both reach the disk through WriteWholeFile.
 */
#include "app/SettingsStore.h"

#include "base/PlainText.h"
#include "base/SmallFile.h"
#include "options/Presets.h"
#include "options/SettingsText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace aerolyre {

namespace {

QString Path(const std::string& path) {
    return QString::fromStdString(path);
}

// The first of FILE.broken, FILE.broken.1, FILE.broken.2 ... that is free.
std::string FreeBrokenName(const std::string& file) {
    std::error_code error;
    std::string name = file + ".broken";
    // symlink_status does not follow links, so a link that points nowhere counts as taken too.
    // With FILE.broken and FILE.broken.1 present, n = 1 and n = 2 move the name on to
    // FILE.broken.2.
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(name, error)); ++n) {
        name = file + ".broken." + std::to_string(n);
    }
    return name;
}

} // namespace

std::string WriteWholeFile(const std::string& path, const std::string& text) {
    const QString folder = QFileInfo(Path(path)).absolutePath();
    if (!QDir().mkpath(folder)) {
        return "cannot make the folder " + folder.toStdString();
    }
    QSaveFile file(Path(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().toStdString();
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        return why;
    }
    // Only commit puts the new file in the place of the old one, so the returns above leave the
    // old one as it was.
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return {};
}

SettingsStore::SettingsStore(const OptionTable& table, std::string file, std::string presetFolder)
    : FTable(table), FFile(std::move(file)), FPresetFolder(std::move(presetFolder)) {}

SettingsStore::~SettingsStore() {
    Flush();
}

void SettingsStore::Warn(const std::string& line) const {
    FTable.Warn(line);
}

StartOptions SettingsStore::Load() {
    StartOptions options;
    const SmallFile file = ReadSmallFile(FFile, SettingsFileLimit);
    const bool tooLarge = file.tooLarge;
    // A missing file is no fault: the defaults hold without a warning, and the file may be written
    // later.
    if (!file.error.empty() && !file.missing) {
        Warn(FFile + ": " + file.error + (tooLarge ? ": not read" : ": neither read nor written") +
             "; playing with the defaults");
    }
    // A file too large to be read is kept, as one with lines that do not read; one that
    // cannot be read at all is left alone.
    FWritable = file.error.empty() || file.missing || tooLarge;
    if (tooLarge) {
        FBrokenStamp = FileStamp(FFile);
    }
    if (file.error.empty()) {
        const std::vector<std::string> problems =
            ReadSettingsText(FTable.Rows(), FFile, file.bytes, options);
        for (const std::string& line : problems) {
            Warn(line);
        }
        if (!problems.empty()) {
            FBrokenStamp = file.stamp;
        }
    }
    FRemembered.emplace(FTable.Rows(), options);
    // Made from the options, not from the file's bytes, so odd spacing or lines that did not read
    // cause no write by themselves.
    FWritten = SettingsFileText(FTable.Rows(), options);
    return options;
}

void SettingsStore::SettingsChanged(const StartOptions& now, const std::string& chosen) {
    // Follow runs before FWritable is looked at, so the kept settings stay current even when the
    // file must not be written.
    if (!FRemembered || !FRemembered->Follow(now, chosen) || !FWritable) {
        return;
    }
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setSingleShot(true);
        FTimer->setInterval(WriteDelay);
        // The timer is also the connection's context, so once Flush destroys it the lambda can no
        // longer run on this.
        QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { WriteDue(); });
    }
    // Not restarted: a change goes to the file at most WriteDelay after it.
    if (!FTimer->isActive()) {
        // Changes at 0, 100 and 240 ms thus share one write at about 250 ms.
        FTimer->start();
    }
}

void SettingsStore::Flush() {
    FTimer.reset();
    WriteDue();
}

void SettingsStore::WriteDue() {
    if (!FRemembered || !FWritable) {
        return;
    }
    const std::string text = SettingsFileText(FTable.Rows(), FRemembered->Kept());
    // A change that is undone before the timer fires ends here without a write.
    if (text == FWritten) {
        return;
    }
    if (!FBrokenStamp.empty()) {
        // Another program may have written the file meanwhile: that one read wholly.
        if (FileStamp(FFile) == FBrokenStamp && !KeepOriginal()) {
            // FBrokenStamp stays set, so the next attempt tries the copy again before it
            // overwrites anything.
            return;
        }
        // Cleared before the write, so that a failed write does not lead to a second copy.
        FBrokenStamp.clear();
    }
    if (const std::string why = WriteWholeFile(FFile, text); !why.empty()) {
        if (why != FFailure) {
            Warn("cannot keep the settings in " + FFile + ": " + why);
        }
        // FWritten is left alone, so the text stays due and a later WriteDue tries again.
        FFailure = why;
        return;
    }
    FFailure.clear();
    FWritten = text;
}

bool SettingsStore::KeepOriginal() {
    const std::string kept = FreeBrokenName(FFile);
    // QFile::copy refuses a target that exists, so no copy kept earlier is overwritten.
    if (!QFile::copy(Path(FFile), Path(kept))) {
        const std::string why = "cannot keep " + FFile + " as " + kept +
                                ", so it is not written over: its lines that did not read "
                                "would be lost";
        if (why != FFailure) {
            Warn(why);
        }
        FFailure = why;
        return false;
    }
    Warn(FFile + " did not read wholly: it is kept as " + kept);
    return true;
}

void SettingsStore::SavePreset(const std::string& name, const StartOptions& options) {
    // Checked first, since name becomes part of the file's path below.
    if (const std::string why = PresetNameProblem(name); !why.empty()) {
        throw std::runtime_error("The preset is not saved: " + why + ".");
    }
    const std::string file = FPresetFolder + "/" + name + ".conf";
    if (const std::string why = WriteWholeFile(file, SettingsFileText(FTable.Rows(), options));
        !why.empty()) {
        throw std::runtime_error("Cannot save the preset " + Quoted(name) + " in " + file + ": " +
                                 why);
    }
}

void SettingsStore::DeletePreset(const std::string& name) {
    std::vector<Preset> own = ListPresets(FPresetFolder, {});
    const std::optional<Preset> preset = FindPreset(own, name);
    if (!preset) {
        throw std::runtime_error("There is no preset of yours named " + Quoted(name) + ".");
    }
    QFile file(Path(preset->file));
    if (!file.remove()) {
        throw std::runtime_error("Cannot delete the preset " + Quoted(name) + ": " +
                                 file.errorString().toStdString());
    }
}

} // namespace aerolyre
