#include "Program.h"

#include "app/CommandLine.h"

#include <QDateTime>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace aerolyre {

Program::Program(StartOptions options, SystemMidiOutService::Options serviceOptions)
    : FOptions(std::move(options)), FService(std::move(serviceOptions)), FTake(FService) {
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
    FWindow->OnSoundFontChosen = [this](const std::string& file) {
        // The same reason as on the command line; the SoundFont in use stays.
        if (std::string why = SoundFontProblem(file); !why.empty()) {
            if (why[0] >= 'a' && why[0] <= 'z') {
                why[0] = static_cast<char>(why[0] - 'a' + 'A');
            }
            throw std::runtime_error(why);
        }
        FService.SetSoundFont(file);
    };
    return *FWindow;
}

void Program::SilenceAndFinish() {
    FService.SilenceAll();
    FinishTake();
}

void Program::FinishTake() {
    const QString name = QStringLiteral("Aerolyre_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                         QStringLiteral(".mid");
    if (const std::string said = FTake.FinishSavingUnsaved(name.toStdString()); !said.empty()) {
        std::fprintf(stderr, "aerolyre: %s\n", said.c_str());
    }
}

} // namespace aerolyre
