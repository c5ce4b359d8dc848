// The tunings that ship with the program: the Scala files of one folder found beside the
// program, at the same place whether it is installed (bin/ and share/aerolyre/tunings/) or
// runs from its build tree, where the build copies them.
#pragma once

#include <string>
#include <vector>

namespace aerolyre {

/// A tuning that ships with the program.
struct ShippedTuning {
    std::string file;
    std::string name; ///< as the menu offers it
};

/// The folder, from where the running program lies; empty when that cannot be told.
std::string ShippedTuningFolder();

/// Every .scl file in folder that reads as a tuning, by file name, named by its description
/// (by its file name when that is empty). A file that does not read is left out and said on
/// stderr, once; so is a folder that cannot be listed.
std::vector<ShippedTuning> ListShippedTunings(const std::string& folder);

/// ListShippedTunings of ShippedTuningFolder(), read once and kept.
const std::vector<ShippedTuning>& ShippedTunings();

} // namespace aerolyre
