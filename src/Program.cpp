#include "Program.h"

#include "app/CommandLine.h"

#include <stdexcept>

namespace aerolyre {

Program::Program(StartOptions options, SystemMidiOutService::Options serviceOptions)
    : FOptions(std::move(options)), FService(std::move(serviceOptions)), FTake(FService) {
    if (!FOptions.record.empty()) {
        FTake.RecordInto(FOptions.record);
    }
}

Program::~Program() {
    FWindow.reset();
}

TFormMain& Program::OpenWindow() {
    if (FWindow) {
        return *FWindow;
    }
    FWindow = std::make_unique<TFormMain>(FTake.Service(), FOptions);
    FWindow->OnRecordChanged = [this](bool on) { FTake.SetRecording(on); };
    FWindow->OnSaveTake = [this](const std::string& file) { FTake.SaveTake(file); };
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
    FTake.Finish();
}

} // namespace aerolyre
