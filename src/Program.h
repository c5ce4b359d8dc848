// The program as main assembles it: the system MIDI service, the take recorder's pass-through
// over it, and the window on that pass-through, wired together. The tests build the same.
#pragma once

#include "FormMainU.h"
#include "app/TakeRecorder.h"
#include "base/Options.h"
#include "devices/SystemMidiOutService.h"

#include <memory>

namespace aerolyre {

class Program {
public:
    /// The service and the take; needs no application object, so that main can list the
    /// ports while Qt starts. A --record file in options starts its take here; the window's
    /// first settings are its set-up.
    Program(StartOptions options, SystemMidiOutService::Options serviceOptions);
    /// Closes the window first, then finishes the take (see FinishTake), then the service.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Creates the window on the take's pass-through and wires what it asks for (Record,
    /// Save MIDI File, a SoundFont) to the take and the service. Needs the application
    /// object; a second call returns the same window.
    TFormMain& OpenWindow();
    /// Destroys the window, which closes its port: before the application object goes.
    void CloseWindow() { FWindow.reset(); }

    /// For the ends that skip the window's close (exit() from a library): every device
    /// silenced and closed, the take finished (see FinishTake). Safe to call more than once.
    void SilenceAndFinish();
    /// Finishes the take. A menu take with something unsaved, which the user was not asked
    /// about (a signal, the display gone), is saved first as Aerolyre_yyyymmdd_hhmmss.mid in
    /// the current directory, and stderr says where (or why not, and where it is kept).
    void FinishTake();

    SystemMidiOutService& Service() { return FService; }
    TakeRecorder& Take() { return FTake; }
    /// nullptr until OpenWindow.
    TFormMain* Window() { return FWindow.get(); }

private:
    StartOptions FOptions;
    SystemMidiOutService FService;
    TakeRecorder FTake;
    std::unique_ptr<TFormMain> FWindow;
};

} // namespace aerolyre
