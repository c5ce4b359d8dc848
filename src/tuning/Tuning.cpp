/*
 * Turns the text of a Scala tuning file into a Tuning or an error message. ReadTuning loads the
 * text and hands it to ParseTuning, which takes description, count and pitches in that order.
 * PitchCents reads one pitch line: cents directly, a ratio through Digits and then RatioCents. The
 * first error ends the reading, so a caller gets a whole Tuning or none.
 */
#include "tuning/Tuning.h"

#include "base/PlainText.h"

#include <charconv>
#include <cmath>

namespace aerolyre {

namespace {

// Digits only: a ratio's numerator or denominator.
std::optional<unsigned long long> Digits(std::string_view text, bool& tooLarge) {
    tooLarge = false;
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range error because from_chars consumes the whole run of digits even when
    // the value overflows: twenty nines followed by "x" are no number, twenty nines alone are too
    // large.
    if (end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        tooLarge = true;
        return std::nullopt;
    }
    return error == std::errc{} ? std::optional(value) : std::nullopt;
}

// The cents of one pitch line, or why not.
ReadResult<double> PitchCents(std::string_view line) {
    const std::string_view word = FirstWord(line);
    if (word.empty()) {
        return {std::nullopt, "a pitch is due here (cents such as 386.31, or a ratio such as "
                              "5/4), not an empty line"};
    }
    if (word.find('.') != std::string_view::npos) {
        // Cents: an optional sign, digits around one point.
        std::string_view digits = word;
        const bool negative = digits.front() == '-';
        // from_chars takes no leading plus, so the sign comes off by hand and goes back on at the
        // return: "-5.0" is read as 5, then negated.
        if (digits.front() == '-' || digits.front() == '+') {
            digits.remove_prefix(1);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                  value, std::chars_format::fixed);
        // Keeps out a second sign, as in "--5.0", where from_chars would accept the remaining
        // "-5.0".
        const bool plain = !digits.empty() && (digits.front() == '.' ||
                                               (digits.front() >= '0' && digits.front() <= '9'));
        // The end test rejects "1.5e3", whose exponent the fixed format leaves unread, and
        // "5/4.0", which came here because of its point.
        if (!plain || error != std::errc{} || end != digits.data() + digits.size() ||
            !std::isfinite(value)) {
            return {std::nullopt, Quoted(word) + " is not a number of cents"};
        }
        return {negative ? -value : value, {}};
    }
    if (word.front() == '-') {
        return {std::nullopt, "the ratio " + Quoted(word) + " is negative"};
    }
    const std::size_t slash = word.find('/');
    // Without a slash, substr up to npos takes the whole word, so "2" becomes 2/1. In "3/2/1" the
    // bottom is "2/1", which Digits refuses.
    const std::string_view top = word.substr(0, slash);
    const std::string_view bottom =
        slash == std::string_view::npos ? std::string_view("1") : word.substr(slash + 1);
    bool tooLarge = false;
    const std::optional<unsigned long long> numerator = Digits(top, tooLarge);
    bool bottomTooLarge = false;
    const std::optional<unsigned long long> denominator = Digits(bottom, bottomTooLarge);
    // Comes before the next test, since a number too large also leaves its optional empty and
    // would be reported as no ratio.
    if (tooLarge || bottomTooLarge) {
        return {std::nullopt, "the ratio " + Quoted(word) + " has a number too large to read"};
    }
    if (!numerator || !denominator) {
        return {std::nullopt, Quoted(word) + " is not a ratio (a/b or a whole number) nor cents"};
    }
    if (*denominator == 0) {
        return {std::nullopt, "the ratio " + Quoted(word) + " divides by zero"};
    }
    if (*numerator == 0) {
        return {std::nullopt, "the ratio " + Quoted(word) + " is zero"};
    }
    return {RatioCents(*numerator, *denominator), {}};
}

} // namespace

// Both terms must be above 0, which PitchCents checks first. For 3/2, log2(3) - log2(2) is about
// 0.585, and times 1200 that is about 702 cents; a ratio below 1 comes out negative.
double RatioCents(unsigned long long numerator, unsigned long long denominator) {
    // Each term apart, so that large numbers keep their precision.
    return 1200.0 * (std::log2(static_cast<double>(numerator)) -
                     std::log2(static_cast<double>(denominator)));
}

ReadResult<Tuning> ParseTuning(std::string_view text, const std::string& file) {
    const ScalaText split = SplitScalaText(text, file);
    const std::vector<ScalaLine>& lines = split.lines;
    if (lines.empty()) {
        return {std::nullopt, split.At(split.end, "the description line is missing")};
    }
    Tuning tuning;
    tuning.file = file;
    tuning.description = lines[0].text;
    if (lines.size() < 2) {
        return {std::nullopt, split.At(split.end, "the number of notes is missing")};
    }
    const std::string_view countWord = FirstWord(lines[1].text);
    const std::optional<long long> count = WholeNumberOf(countWord);
    if (!count || *count < 0) {
        return {std::nullopt, split.At(lines[1].number, "the number of notes is due here, not " +
                                                            Quoted(lines[1].text))};
    }
    if (*count == 0) {
        return {std::nullopt,
                split.At(lines[1].number, "the number of notes is 0; a tuning needs at least its "
                                          "period")};
    }
    for (long long i = 0; i < *count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) + 2;
        if (at >= lines.size()) {
            return {std::nullopt, split.At(split.end, std::to_string(*count) +
                                                          " pitches are due, the file "
                                                          "ends after " +
                                                          std::to_string(i))};
        }
        const ReadResult<double> cents = PitchCents(lines[at].text);
        if (!cents.value) {
            return {std::nullopt, split.At(lines[at].number, cents.error)};
        }
        tuning.cents.push_back(*cents.value);
    }
    // PeriodCents reads the last element, which exists because the count is at least 1 here. A
    // last pitch of 1/1 gives 0 cents and is refused; TuningPitches divides by the period.
    if (tuning.PeriodCents() <= 0) {
        const ScalaLine& last = lines[static_cast<std::size_t>(*count) + 1];
        return {std::nullopt,
                split.At(last.number, "the last pitch is the period, which must lie above 1/1, "
                                      "not " +
                                          Quoted(FirstWord(last.text)))};
    }
    return {std::move(tuning), {}};
}

ReadResult<Tuning> ReadTuning(const std::string& file) {
    std::string text;
    if (std::string why = ReadScalaFile(file, text); !why.empty()) {
        return {std::nullopt, std::move(why)};
    }
    return ParseTuning(text, file);
}

} // namespace aerolyre
