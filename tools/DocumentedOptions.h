// The options as the manual page and the shell completion document them: -h/--help and
// -v/--version, then the option table's rows, in the order of --help.
#pragma once

#include "options/OptionTable.h"

#include <string>
#include <vector>

namespace aerolyre {

struct DocumentedOption {
    char shortName = 0;    ///< -h; 0: none
    std::string name;      ///< --name
    std::string valueName; ///< as --help names the value ("PERCENT"); empty for a switch
    std::string help;      ///< the help line of --help
    bool takesFile = false;
    /// The values a shell offers: every value the Options menu can offer; empty: any text.
    std::vector<std::string> values;
};

/// The options of table, the fixed ones first. Throws std::runtime_error when a row refuses a
/// value that its own menu offers.
std::vector<DocumentedOption> DocumentedOptions(const OptionTable& table);

} // namespace aerolyre
