#include "base/PlainText.h"

#include <charconv>

namespace aerolyre {

std::string Quoted(std::string_view text) {
    if (text.size() <= QuotedLength) {
        return "\"" + std::string(text) + "\"";
    }
    std::size_t cut = QuotedLength;
    // Not inside a character of UTF-8: its continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return "\"" + std::string(text.substr(0, cut)) + "…\"";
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
