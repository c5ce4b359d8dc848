// Case-insensitive comparison of ASCII names (options, note names, device names), the same in
// every locale.
#pragma once

#include <algorithm>
#include <string_view>

namespace aerolyre {

/// c with an ASCII upper-case letter made lower case; every other byte as it is.
constexpr char FoldAsciiCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// True when a and b differ at most in the case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAsciiCase(x) == FoldAsciiCase(y);
           });
}

} // namespace aerolyre
