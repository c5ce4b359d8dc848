/*
 * Supplies the option checks and ties the window to the output service, the take, the settings
 * store and the MIDI input. The window borrows these by pointer or reference, so each path that
 * destroys it does so before finishing the take or flushing the settings.
 */
#include "Program.h"

#include "app/SettingsPlaces.h"
#include "take/FinishTake.h"
#include "take/TakeFileCheck.h"
#include "tuning/ShippedTunings.h"

namespace aerolyre {

OptionChecks ProgramOptionChecks() {
    OptionChecks checks;
    checks.soundFont = [](const std::string& file) -> std::string {
        const std::string why = BuiltinSynth::SoundFontProblem(file);
        // An empty reason passes through unchanged, so the separator appears only when there is a
        // problem to report.
        return why.empty() ? why : ": " + why;
    };
    checks.record = [](const std::string& file) -> std::string {
        const std::string why = TakeFileProblem(file);
        return why.empty() ? why : " takes a file that can be written; " + why;
    };
    checks.shippedTunings = [] { return ShippedTunings(); };
    checks.shippedTuningFolder = ShippedTuningFolder();
    checks.presets = [] { return ListPresets(OwnPresetFolder(), ShippedPresetFolder()); };
    checks.settingsFile = SettingsFilePath();
    checks.midiInputSources = [] { return SystemMidiInput::BuiltInSources(); };
    return checks;
}

Program::Program(const OptionTable& table, StartOptions options,
                 SystemMidiOutService::Options serviceOptions, SettingsStore* settings,
                 SystemMidiInput::Options inputOptions)
    : FTable(table), FOptions(std::move(options)), FService(std::move(serviceOptions)),
      FTake(FService), FSettings(settings), FMidiIn(std::move(inputOptions)) {
    if (!FOptions.record.empty()) {
        FTake.RecordInto(FOptions.record);
    }
}

Program::~Program() {
    // The window's destructor closes its MIDI output and detaches from the input, so both must
    // still exist here.
    FWindow.reset();
    FinishTake(FTake);
}

TFormMain& Program::OpenWindow() {
    // A repeated call returns the open window. The window copies FOptions, so choices made in it
    // do not change the values a later window starts with.
    if (!FWindow) {
        FWindow = std::make_unique<TFormMain>(FTake.Service(), FTable, FOptions, &FTake, &FService,
                                              FSettings, &FMidiIn);
    }
    return *FWindow;
}

void Program::CloseWindow() {
    FWindow.reset();
    if (FSettings != nullptr) {
        FSettings->Flush();
    }
}

// Unlike CloseWindow, this leaves the window object in place.
void Program::SilenceAndFinish() {
    // Nothing more is posted to a window that is going.
    FMidiIn.Choose({});
    FService.SilenceAll();
    FinishTake(FTake);
    if (FSettings != nullptr) {
        FSettings->Flush();
    }
}

} // namespace aerolyre
