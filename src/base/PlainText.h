// Values written as plain text, and how messages quote them. Plain C++: no Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace aerolyre {

/// text between double quotes, as messages show a value given.
std::string Quoted(std::string_view text);

/// A whole number written plainly (an optional sign, then digits, nothing around them); empty
/// for anything else, and for a number beyond long long.
std::optional<long long> WholeNumberOf(std::string_view word);

} // namespace aerolyre
