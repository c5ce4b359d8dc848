// Finds the General MIDI SoundFont of the built-in synth at the places where Linux
// distributions install one.
#pragma once

#include <string>
#include <vector>

namespace aerolyre {

namespace SoundFontLocator {

/// The folders searched, in order.
std::vector<std::string> StandardFolders();

/// The file names tried in each folder, best first: FluidR3_GM, then default-GM, then
/// TimGM6mb, each as .sf2 before .sf3.
std::vector<std::string> PreferredNames();

/// The best readable SoundFont in folders: names are tried in PreferredNames order, and for
/// each name every folder in order. Empty when none is found.
std::string Find(const std::vector<std::string>& folders);

/// Find(StandardFolders()).
std::string Find();

} // namespace SoundFontLocator

} // namespace aerolyre
