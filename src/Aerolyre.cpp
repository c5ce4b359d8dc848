// Aerolyre: the mouse as a continuous-pitch MIDI instrument.
#include "FormMainU.h"
#include "platform/QuitOnSignals.h"
#include "platform/SystemMidiOutService.h"
#include "platform/TApplication.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    try {
        TApplication application(argc, argv);
        const QuitOnSignals quitOnSignals;
        SystemMidiOutService service;
        TFormMain window(service);
        window.show();
        return TApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s\n", error.what());
        return 1;
    }
}
