// Values written as plain text, and how messages quote them. Plain C++: no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace aerolyre {

/// The longest text that Quoted shows whole, in bytes.
inline constexpr std::size_t QuotedLength = 60;

/// text between double quotes, as messages show a value given; beyond QuotedLength bytes it is
/// cut (at the start of a character) and ends in "…", so that junk never floods a message.
std::string Quoted(std::string_view text);

/// A whole number written plainly (an optional sign, then digits, nothing around them); empty
/// for anything else, and for a number beyond long long.
std::optional<long long> WholeNumberOf(std::string_view word);

} // namespace aerolyre
