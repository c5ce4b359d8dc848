// The texts of the option table that a player sees (help lines, menu entries, choices, why a
// choice is refused) are marked so that lupdate finds them; the window and --help translate
// them where they show them, and this layer stays free of Qt.
#pragma once

/// A text of the option table shown in the player's language: here the English text itself.
/// lupdate reads it as a message of the context OptionTextContext.
#define OPTION_TEXT(text) text

namespace aerolyre {

/// The translations' context of the texts marked with OPTION_TEXT (lupdate names it after the
/// namespace they are in).
inline constexpr const char* OptionTextContext = "aerolyre";

} // namespace aerolyre
