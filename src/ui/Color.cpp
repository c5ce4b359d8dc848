/*
 * Parses a colour's text strictly: the whole text must be one number that fits 32 bits.
 */
#include "ui/Color.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace aerolyre {

TColor StringToColor(std::string_view text) {
    const bool hex = !text.empty() && text.front() == '$';
    const std::string_view digits = hex ? text.substr(1) : text;
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars stops at the first foreign character, so "12x" fails by its end and "$100000000"
    // by its range error.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid colour");
    }
    return value;
}

} // namespace aerolyre
