#include "Program.h"

#include "app/CommandLine.h"
#include "ui/SavedFileName.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace aerolyre {

Program::Program(StartOptions options, SystemMidiOutService::Options serviceOptions)
    : FOptions(std::move(options)), FService(std::move(serviceOptions)), FTake(FService) {
    InstallValueChecks(); // the Options menu checks files as the command line does
    // The output's state as the window holds it; before the window exists there is none, and
    // the window's first settings follow into the take.
    FTake.SetSetupSource(
        [this] { return FWindow ? FWindow->SetupMessages() : std::vector<TMidiShortMsg>{}; });
    if (!FOptions.record.empty()) {
        FTake.RecordInto(FOptions.record);
    }
}

Program::~Program() {
    FWindow.reset();
    FinishTake();
}

TFormMain& Program::OpenWindow() {
    if (FWindow) {
        return *FWindow;
    }
    FWindow = std::make_unique<TFormMain>(FTake.Service(), FOptions);
    FWindow->OnRecordChanged = [this](bool on) { FTake.SetRecording(on); };
    FWindow->OnSaveTake = [this](const std::string& file) { FTake.SaveTake(file); };
    FWindow->TakeUnsaved = [this] { return FTake.Unsaved(); };
    FWindow->OnDiscardTake = [this] { FTake.Discard(); };
    FWindow->TakeFailure = [this] {
        return TFormMain::RecordingFailure{FTake.FailureCount(), FTake.Failure()};
    };
    // The option table has checked the file already, as on the command line.
    FWindow->OnSoundFontChosen = [this](const std::string& file) { FService.SetSoundFont(file); };
    return *FWindow;
}

void Program::SilenceAndFinish() {
    FService.SilenceAll();
    FinishTake();
}

void Program::FinishTake() {
    const QString name = SavedFileName(QStringLiteral(".mid"));
    if (const std::string said = FTake.FinishSavingUnsaved(name.toStdString()); !said.empty()) {
        std::fprintf(stderr, "aerolyre: %s\n", said.c_str());
    }
}

} // namespace aerolyre
