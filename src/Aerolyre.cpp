// Aerolyre: the mouse as a continuous-pitch MIDI instrument.
#include "FormMainU.h"
#include "app/QuitOnSignals.h"
#include "app/QuitOnWindowDestroyed.h"
#include "app/RunAtExit.h"
#include "app/TApplication.h"
#include "devices/SystemMidiOutService.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    using namespace aerolyre;
    try {
        // The ports are listed while Qt starts; the built-in synth opens in the background
        // by itself.
        SystemMidiOutService::Options options;
        options.listEarly = true;
        SystemMidiOutService service(options);
        // Qt ends the process with exit(1) when the display connection breaks, skipping the
        // window's close: no note may keep sounding on an external synth then.
        const RunAtExit silenceAtExit([&service] { service.SilenceAll(); });
        TApplication application(argc, argv);
        // The application id (the launcher's name), by which Wayland matches the window.
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.aerolyre.Aerolyre"));
        const QuitOnSignals quitOnSignals;
        TFormMain window(service);
        const QuitOnWindowDestroyed quitOnWindowDestroyed(window);
        window.show();
        return TApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s\n", error.what());
        return 1;
    }
}
