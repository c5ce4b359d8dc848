// Values written as plain text, and how messages quote them. Plain C++: no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace aerolyre {

/// The most characters Quoted shows of a value, the mark of a cut included.
inline constexpr std::size_t QuotedMaxChars = 60;

/// text between double quotes, as messages show a value given, which may be any bytes (a line
/// of a file, an argument): so that nothing in it acts on a terminal or breaks the message's
/// line, control characters (C0, DEL and C1) and bytes that are no UTF-8 show as escapes (\a,
/// \b, \t, \n, \v, \f, \r, else \xNN such as \x1b; a C1 character byte by byte), and a
/// value of more than QuotedMaxChars characters (an escape counts its own) is cut after a
/// whole character or escape and ends with "…". Other UTF-8 text shows as it is.
std::string Quoted(std::string_view text);

/// A whole number written plainly (an optional sign, then digits, nothing around them); empty
/// for anything else, and for a number beyond long long.
std::optional<long long> WholeNumberOf(std::string_view word);

} // namespace aerolyre
