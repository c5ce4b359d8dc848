// The bash completion of aerolyre: its options, and for an option's value the files or the
// values its menu offers.
#pragma once

#include "DocumentedOptions.h"

#include <string>
#include <vector>

namespace aerolyre {

/// The completion script for bash-completion's completions folder. Throws std::runtime_error
/// for a value that a shell word cannot hold as it is (a space, a quote).
std::string BashCompletion(const std::vector<DocumentedOption>& options);

} // namespace aerolyre
