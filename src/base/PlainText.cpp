#include "base/PlainText.h"

#include <charconv>

namespace aerolyre {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, 0 when it is none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}

// How the character (or stray byte) at the start of text shows, and how many bytes it takes.
std::size_t Shown(std::string_view text, std::string& shown) {
    shown.clear();
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8Length(text);
    if (length == 0) {
        AppendHex(shown, lead);
        return 1;
    }
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
        static constexpr char Named[] = {'a', 'b', 't', 'n', 'v', 'f', 'r'};
        if (lead >= 0x07 && lead <= 0x0D) {
            shown = {'\\', Named[lead - 0x07]};
        } else {
            AppendHex(shown, lead);
        }
        return 1;
    }
    // C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
        AppendHex(shown, lead);
        AppendHex(shown, static_cast<unsigned char>(text[1]));
        return 2;
    }
    shown.assign(text.substr(0, length));
    return length;
}

// The characters of shown: an escape counts each of its own, a UTF-8 character one.
std::size_t CharsOf(const std::string& shown) {
    std::size_t chars = 0;
    for (const char c : shown) {
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return chars;
}

} // namespace

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    std::string shown;
    std::size_t chars = 0;
    // Where a cut goes: after the last piece that leaves room for its mark.
    std::size_t cut = out.size();
    std::size_t at = 0;
    while (at < text.size()) {
        at += Shown(text.substr(at), shown);
        chars += CharsOf(shown);
        if (chars > QuotedMaxChars) {
            out.resize(cut);
            return out + "…\"";
        }
        out += shown;
        if (chars < QuotedMaxChars) {
            cut = out.size();
        }
    }
    return out + "\"";
}

std::optional<long long> WholeNumberOf(std::string_view word) {
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    // from_chars would take a second sign.
    if (word.empty() || word.front() < '0' || word.front() > '9') {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace aerolyre
