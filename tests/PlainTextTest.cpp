// Values as messages quote them: whatever bytes a value holds, the quote is one short line of
// plain text that acts on no terminal.
#include "base/PlainText.h"

#include <gtest/gtest.h>

#include <string>

namespace aerolyre {

namespace {

TEST(PlainText, QuotedShowsControlBytesAndBrokenUtf8AsEscapesAndCutsLongValues) {
    const std::string x59(59, 'x');
    const struct {
        std::string value;
        std::string quoted;
    } cases[] = {
        {"5.5", "\"5.5\""},
        {"", "\"\""},
        {"\x1b[2J\x1b]0;title\a", "\"\\x1b[2J\\x1b]0;title\\a\""},
        {"a\rb\nc\td\ve\ff\bg", "\"a\\rb\\nc\\td\\ve\\ff\\bg\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\x00\\x01\\x1f\\x7f\""},
        {"back\\slash \"quotes\"", "\"back\\slash \"quotes\"\""},
        // UTF-8 as it is, but for C1 controls (here CSI) and what is no UTF-8: stray bytes,
        // a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
        {"Größe – 19 ½ ♯ 𝄪", "\"Größe – 19 ½ ♯ 𝄪\""},
        {"\xc2\x9b"
         "31m",
         "\"\\xc2\\x9b31m\""},
        {"\xff\xfe\x80", "\"\\xff\\xfe\\x80\""},
        {"ab\xc3", "\"ab\\xc3\""},
        {"\xe2\x99", "\"\\xe2\\x99\""},
        {"\xc0\xaf", "\"\\xc0\\xaf\""},
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
        {"\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
        // Up to 60 characters whole; beyond, cut after a whole character or escape.
        {std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
        {std::string(61, 'x'), "\"" + x59 + "…\""},
        {std::string(5'000'000, 'x'), "\"" + x59 + "…\""},
        {std::string(54, 'x') + "\x1b" + "yz", "\"" + std::string(54, 'x') + "\\x1byz\""},
        {std::string(55, 'x') + "\x1b" + "yz", "\"" + std::string(55, 'x') + "\\x1b…\""},
        {std::string(56, 'x') + "\x1b" + "yz", "\"" + std::string(56, 'x') + "…\""},
        {[] {
             std::string notes;
             for (int i = 0; i < 100; ++i) {
                 notes += "♯";
             }
             return notes;
         }(),
         [] {
             std::string notes = "\"";
             for (int i = 0; i < 59; ++i) {
                 notes += "♯";
             }
             return notes + "…\"";
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.value), c.quoted) << c.value.substr(0, 80);
    }
}

} // namespace

} // namespace aerolyre
