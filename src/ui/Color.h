// Colours as 32-bit values whose bytes from low to high are red, green and blue (0x00BBGGRR).
#pragma once

#include <QRgb>

#include <cstdint>
#include <string_view>

namespace aerolyre {

using TColor = std::uint32_t;

inline constexpr TColor clWhite = 0x00FFFFFF;

/// The opaque Qt colour of c.
constexpr QRgb ToQRgb(TColor c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

/// The colour a text names: "$" and up to eight hexadecimal digits, or a decimal number.
/// Throws std::invalid_argument for any other text.
TColor StringToColor(std::string_view text);

} // namespace aerolyre
