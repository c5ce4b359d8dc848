// Aerolyre: the mouse as a continuous-pitch MIDI instrument.
#include "Program.h"
#include "app/CommandLine.h"
#include "app/QuitOnSignals.h"
#include "app/QuitOnWindowDestroyed.h"
#include "app/RunAtExit.h"
#include "app/SettingsPlaces.h"
#include "app/SettingsStore.h"
#include "app/TApplication.h"
#include "app/Translations.h"
#include "midi/DeviceNames.h"
#include "ui/HandlerBoundary.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace aerolyre;

// The window goes before the application object that its widgets need.
class CloseWindowAtEnd {
public:
    explicit CloseWindowAtEnd(Program& program) : FProgram(program) {}
    ~CloseWindowAtEnd() { FProgram.CloseWindow(); }
    CloseWindowAtEnd(const CloseWindowAtEnd&) = delete;
    CloseWindowAtEnd& operator=(const CloseWindowAtEnd&) = delete;

private:
    Program& FProgram;
};

void Print(std::FILE* stream, const std::vector<std::string>& lines, const char* indent) {
    for (const std::string& line : lines) {
        std::fprintf(stream, "%s%s\n", indent, line.c_str());
    }
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace aerolyre;
    try {
        // Read before the application object, so that --help, --list-ports and a bad value
        // need no display.
        QStringList arguments;
        for (int i = 0; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        // The player's language (LANGUAGE, LC_ALL, LANG), for --help and then the window.
        Translations translations;
        const OptionTable table(ProgramOptionChecks());
        // The command line goes onto the settings file's options; with --no-settings the file
        // is never read, and so never written. The store outlives the program.
        SettingsStore settings(table, SettingsFilePath(), OwnPresetFolder());
        const CommandLine command = ParseCommandLine(
            table, arguments,
            [&settings](bool noSettings) { return noSettings ? StartOptions{} : settings.Load(); },
            &translations);
        if (command.exits) {
            std::fputs(command.output.c_str(), stdout);
            std::fputs(command.error.c_str(), stderr);
            return command.exitStatus;
        }
        std::fputs(command.warnings.c_str(), stderr);

        // The ports are listed while Qt starts; the built-in synth opens in the background
        // by itself. A --port that no device's name holds is a bad command line; a port the
        // settings or a preset name that is not there leaves the window on the default port.
        const bool portGiven = std::find(command.given.begin(), command.given.end(), PortOption) !=
                               command.given.end();
        SystemMidiOutService::Options serviceOptions;
        serviceOptions.listEarly = !command.options.listPorts && !portGiven;
        serviceOptions.soundFont = command.options.soundFont;
        Program program(table, command.options, serviceOptions, &settings);
        if (command.options.listPorts || portGiven) {
            const std::vector<std::string> devices = DeviceListItems(program.Service());
            if (command.options.listPorts) {
                Print(stdout, devices, "");
                return 0;
            }
            if (FindDeviceName(devices, command.options.port) < 0) {
                std::fprintf(stderr,
                             "aerolyre: --port: no device's name contains \"%s\"; the "
                             "devices are:\n",
                             command.options.port.c_str());
                Print(stderr, devices, "  ");
                return BadCommandLineStatus;
            }
        }
        // As for the port: a source given here must be there; one the settings name may not be.
        if (std::find(command.given.begin(), command.given.end(), MidiInOption) !=
            command.given.end()) {
            const std::vector<std::string> sources = program.MidiInput().Sources();
            if (FindSourceName(sources, command.options.midiIn) < 0) {
                std::fprintf(stderr,
                             "aerolyre: --midi-in: no MIDI source's name contains \"%s\"; %s\n",
                             command.options.midiIn.c_str(),
                             sources.empty() ? "there are none" : "the sources are:");
                Print(stderr, sources, "  ");
                return BadCommandLineStatus;
            }
        }
        // Qt ends the process with exit(1) when the display connection breaks, skipping the
        // window's close: no note may keep sounding on an external synth then, and the take
        // is finished whole.
        const RunAtExit silenceAtExit([&program] { program.SilenceAndFinish(); });
        TApplication application(argc, argv, &ShowEscapedException);
        translations.Install();
        // The application id (the launcher's name), by which Wayland matches the window.
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.aerolyre.Aerolyre"));
        const QuitOnSignals quitOnSignals;
        const CloseWindowAtEnd closeWindow(program);
        TFormMain& window = program.OpenWindow();
        const QuitOnWindowDestroyed quitOnWindowDestroyed(window);
        if (quitOnSignals.Asked()) {
            return 0; // a signal while a box at start waited
        }
        window.show();
        return TApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: %s\n", error.what());
        return 1;
    }
}
