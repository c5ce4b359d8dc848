// Aerolyre: the mouse as a continuous-pitch MIDI instrument.
#include "FormMainU.h"
#include "app/QuitOnSignals.h"
#include "app/TApplication.h"
#include "devices/SystemMidiOutService.h"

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
        TApplication application(argc, argv);
        const QuitOnSignals quitOnSignals;
        TFormMain window(service);
        window.show();
        return TApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s\n", error.what());
        return 1;
    }
}
