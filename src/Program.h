// The program as main assembles it: the system MIDI service, the take recorder's pass-through
// over it, the MIDI input, and the window on that pass-through, wired together with the
// settings. The tests build the same.
#pragma once

#include "FormMainU.h"
#include "app/SettingsStore.h"
#include "devices/SystemMidiInput.h"
#include "devices/SystemMidiOutService.h"
#include "options/OptionTable.h"
#include "take/TakeRecorder.h"

#include <memory>

namespace aerolyre {

/// The checks of the option table as the program makes them: a SoundFont that FluidSynth takes,
/// a take's file that can be written, the tunings and presets that ship beside the program,
/// the player's presets and the settings file (see app/SettingsPlaces.h), the MIDI sources of
/// the system.
OptionChecks ProgramOptionChecks();

class Program {
public:
    /// The service, the take and the MIDI input (nothing opened); needs no application object,
    /// so that main can list the ports while Qt starts. A --record file in options starts its
    /// take here; the window's first settings are its set-up. The window tells settings
    /// (nullptr: nothing is kept) its changes and connects the MIDI source of options. table
    /// and settings must outlive the program.
    Program(const OptionTable& table, StartOptions options,
            SystemMidiOutService::Options serviceOptions, SettingsStore* settings = nullptr,
            SystemMidiInput::Options inputOptions = {});
    /// Closes the window first, then finishes the take (see FinishTake), then the service.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Creates the window on the take's pass-through, with the take and the service's
    /// SoundFont for Record, Save MIDI File and SoundFont…, the settings and the MIDI input.
    /// Needs the application object; a second call returns the same window.
    TFormMain& OpenWindow();
    /// Destroys the window, which closes its port, and writes the settings that are due:
    /// before the application object goes.
    void CloseWindow();

    /// For the ends that skip the window's close (exit() from a library): the MIDI input
    /// closed, every device silenced and closed, the take finished (see FinishTake), the
    /// settings due written. Safe to call more than once.
    void SilenceAndFinish();

    SystemMidiOutService& Service() { return FService; }
    TakeRecorder& Take() { return FTake; }
    SystemMidiInput& MidiInput() { return FMidiIn; }
    /// nullptr until OpenWindow.
    TFormMain* Window() { return FWindow.get(); }

private:
    const OptionTable& FTable;
    StartOptions FOptions;
    SystemMidiOutService FService;
    TakeRecorder FTake;
    SettingsStore* FSettings;
    SystemMidiInput FMidiIn; ///< outlives the window, which receives from it
    std::unique_ptr<TFormMain> FWindow;
};

} // namespace aerolyre
