// The output devices as the user sees them: the default port first, then the service's
// devices by their names.
#pragma once

#include "midi/MidiOutService.h"

#include <string>
#include <string_view>
#include <vector>

namespace aerolyre {

/// The name under which the default device (the built-in synth) is offered.
inline constexpr const char* DefaultPortName = "Default Midi Port";

/// The names of devices 0 .. GetNumDevs()-1, each cut at its first NUL; a device that gives
/// no name is called "MIDI Out N". Lists the devices afresh.
std::vector<std::string> OutputDeviceNames(MidiOutService& service);

/// The device list as the window offers it: DefaultPortName first, then the names of
/// OutputDeviceNames, each cut to 32 characters. Lists the devices afresh.
std::vector<std::string> DeviceListItems(MidiOutService& service);

/// The index of the first name that contains text, ignoring the case of ASCII letters; -1
/// when none does. An empty text matches the first name.
int FindDeviceName(const std::vector<std::string>& names, std::string_view text);

/// The index of the name equal to text, else as FindDeviceName: a full name chosen from the
/// list finds its own entry, also after a longer name that contains it.
int FindSourceName(const std::vector<std::string>& names, std::string_view text);

} // namespace aerolyre
