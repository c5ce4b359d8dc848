/*
 * Turns INI text into entries and problems, and values back into INI text. ReadIni takes the text
 * line by line, follows the current section and hands what stands after the first "=" to
 * UnescapedIniValue, which gives the value or a reason. A reason goes into the problems with its
 * line number, and reading goes on with the next line. WriteIni goes the other way through
 * EscapedIniValue, whose quotes and escapes let UnescapedIniValue give the same UTF-8 value back.
 */
#include "options/IniText.h"

#include "base/AsciiCase.h"

#include <cstdint>
#include <optional>

namespace aerolyre {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Narrows the view without copying, so the result lives no longer than the text it was cut from; a
// text of blanks comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether line is UTF-8 text without control characters (a tab is text, and so is DEL, which
// QSettings writes as it is).
bool IsText(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t') {
                return false;
            }
            ++i;
            continue;
        }
        // The sequence's length and the lowest code point it may hold (no overlong forms).
        int length = 0;
        std::uint32_t point = 0;
        std::uint32_t lowest = 0;
        // The lead byte's high bits give the length, its low bits the first part of the code
        // point: E2 82 AC starts with 2, then grows to 82h and 20ACh. A continuation byte in the
        // lead's place falls through to the refusal.
        if ((byte & 0xE0) == 0xC0) {
            length = 2, point = byte & 0x1Fu, lowest = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, point = byte & 0x0Fu, lowest = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, point = byte & 0x07u, lowest = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(length) > line.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3Fu);
        }
        // C0 80 decodes to 0, below the 80h that two bytes must reach, so it is refused as
        // overlong. UTF-16 halves and points above 10FFFFh are no characters.
        if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Expects a point that ReadEscape has checked: up to 10FFFFh and no UTF-16 half. E9h becomes C3
// A9: its top bits, 3, go into the lead byte and the low six, 29h, into the next.
void AppendUtf8(std::string& text, std::uint32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

std::optional<int> DigitOf(char c, int base) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (FoldAsciiCase(c) >= 'a' && FoldAsciiCase(c) <= 'f') {
        digit = FoldAsciiCase(c) - 'a' + 10;
    }
    // The base decides last, so "8" is a digit for a \x escape and none for an octal one.
    return digit >= 0 && digit < base ? std::optional<int>(digit) : std::nullopt;
}

// Reads the escape after a backslash at text[i] (i past the backslash) into value; returns why
// not, or empty.
std::string ReadEscape(std::string_view text, std::size_t& i, std::string& value) {
    if (i >= text.size()) {
        return "a \"\\\" at the end of the line (a value goes on to no other line)";
    }
    const char c = text[i++];
    switch (c) {
    case 'a':
        value += '\a';
        return {};
    case 'b':
        value += '\b';
        return {};
    case 'f':
        value += '\f';
        return {};
    case 'n':
        value += '\n';
        return {};
    case 'r':
        value += '\r';
        return {};
    case 't':
        value += '\t';
        return {};
    case 'v':
        value += '\v';
        return {};
    case '"':
    case '\'':
    case '?':
    case '\\':
        value += c;
        return {};
    default:
        break;
    }
    // \xHHHH and \OOO take as many digits as follow, as QSettings reads them.
    const int base = c == 'x' ? 16 : 8;
    // After \x a hex digit must follow, while an octal escape begins with c itself. An unknown
    // letter such as \q ends here too, being no octal digit.
    if (c == 'x' ? i >= text.size() || !DigitOf(text[i], 16) : !DigitOf(c, 8)) {
        return "the escape \"\\" + std::string(1, c) + "\" does not read";
    }
    std::uint32_t point = c == 'x' ? 0 : static_cast<std::uint32_t>(c - '0');
    // \x41 gives 4, then 4 * 16 + 1 = 65, and \101 gives 1, 8, 65: both are "A". Checking the
    // limit at each digit also keeps a long run of digits from overflowing 32 bits.
    for (; i < text.size() && DigitOf(text[i], base); ++i) {
        point = point * static_cast<std::uint32_t>(base) +
                static_cast<std::uint32_t>(*DigitOf(text[i], base));
        if (point > 0x10FFFF) {
            return "an escaped character beyond Unicode";
        }
    }
    if (point >= 0xD800 && point <= 0xDFFF) {
        return "an escaped half of a UTF-16 pair";
    }
    AppendUtf8(value, point);
    return {};
}

} // namespace

// An empty result may be a valid value, so a caller tells failure by why alone.
std::string UnescapedIniValue(std::string_view text, std::string& why) {
    text = Trimmed(text);
    std::string value;
    std::size_t i = 0;
    why.clear();
    if (!text.empty() && text.front() == '"') {
        // One quoted value; after it only a comment.
        for (i = 1; i < text.size() && text[i] != '"';) {
            if (text[i] == '\\') {
                ++i;
                if (why = ReadEscape(text, i, value); !why.empty()) {
                    return {};
                }
            } else {
                value += text[i++];
            }
        }
        if (i >= text.size()) {
            why = "a double quote that is not closed";
            return {};
        }
        const std::string_view after = Trimmed(text.substr(i + 1));
        if (!after.empty() && after.front() != ';') {
            why = "text after the closing double quote";
            return {};
        }
    } else {
        // Outside quotes a ";" starts a comment, so "red ; warm" gives "red" once the blanks at
        // its end are gone.
        while (i < text.size() && text[i] != ';') {
            const char c = text[i];
            if (c == ',') {
                why = "a list of values (a \",\" outside double quotes) where one is due";
                return {};
            }
            if (c == '"') {
                why = "a double quote inside the value (write it \\\", or quote the whole value)";
                return {};
            }
            if (c == '\\') {
                ++i;
                if (why = ReadEscape(text, i, value); !why.empty()) {
                    return {};
                }
            } else {
                value += c;
                ++i;
            }
        }
        while (!value.empty() && IsSpace(value.back())) {
            value.pop_back();
        }
    }
    // A value that starts with "@" is written "@@"; others with "@" are typed values of Qt's.
    if (!value.empty() && value.front() == '@') {
        // "@@home" becomes "@home", while "@Size(3 4)" is refused as "@Size": the reason quotes
        // the text up to the first "(", or the whole value without one.
        if (value.size() < 2 || value[1] != '@') {
            why = "a typed value of Qt's (" + value.substr(0, value.find('(')) +
                  ") where text is due";
            return {};
        }
        value.erase(0, 1);
    }
    return value;
}

IniText ReadIni(std::string_view text) {
    IniText ini;
    std::string section; // empty: [General], or before any section
    int number = 0;
    // A UTF-8 byte order mark, as some editors write, is no part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        // Counted before a line can be skipped, so the numbers match what an editor shows.
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!IsText(line)) {
            ini.problems.push_back({number, "bytes that are no text"});
            continue;
        }
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                ini.problems.push_back({number, "a section's name without its \"]\""});
                section = std::string(line.substr(1)); // its keys are no settings either
                continue;
            }
            // The line starts with "[" and ends with "]", so it has at least two characters and
            // the length cannot wrap below zero.
            const std::string_view name = Trimmed(line.substr(1, line.size() - 2));
            section = EqualsIgnoringAsciiCase(name, "General") ? std::string()
                      : name == "%General"                     ? std::string("General")
                                                               : std::string(name);
            continue;
        }
        // Splits at the first "=", so a value may hold more of them: a=b=c has the key a and the
        // value b=c.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            ini.problems.push_back({number, "no \"=\" between a key and its value"});
            continue;
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        if (key.empty()) {
            ini.problems.push_back({number, "no key before \"=\""});
            continue;
        }
        std::string why;
        std::string value = UnescapedIniValue(line.substr(equals + 1), why);
        if (!why.empty()) {
            ini.problems.push_back({number, why});
            continue;
        }
        // Under [window] the key x is kept as "window/x". A key that comes twice gives two
        // entries; which one counts is left to the reader of the list.
        ini.entries.push_back(
            {number, section.empty() ? std::string(key) : section + "/" + std::string(key),
             std::move(value)});
    }
    return ini;
}

std::string EscapedIniValue(std::string_view value) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text = !value.empty() && value.front() == '@' ? "@" : "";
    // Quotes keep blanks at the ends from the trimming that UnescapedIniValue does.
    bool quoted = !value.empty() && (IsSpace(value.front()) || IsSpace(value.back()));
    bool afterHex = false; // a hex escape takes every hex digit that follows
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        quoted = quoted || c == ',' || c == ';' || c == '=';
        if (c == '\\' || c == '"') {
            text += '\\';
            text += c;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            text += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
        } else if (byte < 0x20 || (afterHex && DigitOf(c, 16))) {
            // A byte 01h before "b" comes out as \x1\x62; left plain, the "b" would join the
            // escape and read back as the one character 1Bh.
            text += "\\x";
            if (byte >= 0x10) {
                text += Hex[byte >> 4];
            }
            text += Hex[byte & 0x0F];
            afterHex = true;
            continue;
        } else {
            text += c;
        }
        afterHex = false;
    }
    return quoted ? "\"" + text + "\"" : text;
}

std::string WriteIni(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = "[General]\n";
    for (const auto& [key, value] : values) {
        // Keys are written unescaped, so they must hold no "=" and no line break.
        text += key + "=" + EscapedIniValue(value) + "\n";
    }
    return text;
}

} // namespace aerolyre
