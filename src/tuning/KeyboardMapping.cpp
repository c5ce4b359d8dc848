/*
 * Reads a keyboard mapping from text and answers which degree a key carries. The text is split
 * into numbered lines without comments; the first seven fill the header through a table, and the
 * rest become the pattern. Parsing stops at the first error and returns it with its line number in
 * place of a mapping. The finished mapping is then asked for the degree of its own reference key,
 * so a mapping that parses has a pitch to hang its frequency on.
 */
#include "tuning/KeyboardMapping.h"

#include "base/PlainText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace aerolyre {

namespace {

// The whole number that field is, from lowest to highest, or why not.
ReadResult<int> Field(const ScalaLine& line, const char* what, long long lowest,
                      long long highest) {
    const std::string_view word = FirstWord(line.text);
    const std::optional<long long> value = WholeNumberOf(word);
    if (!value || *value < lowest || *value > highest) {
        // INT_MAX stands for no upper bound that a user would care about, so the message then says
        // "or more" instead of naming it.
        const std::string bounds = highest == INT_MAX ? std::to_string(lowest) + " or more"
                                                      : "from " + std::to_string(lowest) + " to " +
                                                            std::to_string(highest);
        return {std::nullopt, std::string(what) + " is due here, a whole number " + bounds +
                                  ", not " + Quoted(line.text)};
    }
    return {static_cast<int>(*value), {}};
}

} // namespace

std::optional<long long> KeyboardMapping::DegreeOf(int key) const {
    const long long step = static_cast<long long>(key) - middleKey;
    // A linear map must leave here, since size is the divisor below.
    if (size == 0) {
        return step;
    }
    // The repetition the key lies in, counted down as well as up.
    const long long repeat = step >= 0 ? step / size : -((-step + size - 1) / size);
    // Rounding down keeps index within 0 to size - 1 below the middle key too. With size 7, middle
    // key 60, octave degree 12 and entries 0 2 4 5 7 9 11, key 59 has step -1, repeat -1 and index
    // 6, so its degree is 11 - 12 = -1.
    const auto index = static_cast<std::size_t>(step - repeat * size);
    // A pattern may list fewer entries than its size; the keys past them are unmapped in every
    // repetition.
    if (index >= entries.size() || !entries[index]) {
        return std::nullopt;
    }
    return *entries[index] + repeat * octaveDegree;
}

ReadResult<KeyboardMapping> ParseKeyboardMapping(std::string_view text, const std::string& file) {
    ScalaText split = SplitScalaText(text, file);
    std::vector<ScalaLine>& lines = split.lines;
    // Only empty lines at the end are dropped. One between values stays and is read as a value.
    while (!lines.empty() && FirstWord(lines.back().text).empty()) {
        lines.pop_back();
    }
    KeyboardMapping mapping;
    mapping.file = file;
    struct Header {
        const char* what;
        int* field;
        long long lowest;
        long long highest;
    };
    // The rows stand in the order of the file's lines. The null field marks the frequency, the one
    // value that is not a whole number and is parsed apart, so its bounds here are not used.
    const Header header[] = {
        {"the size of the pattern", &mapping.size, 0, INT_MAX},
        {"the first key retuned", &mapping.firstKey, 0, 127},
        {"the last key retuned", &mapping.lastKey, 0, 127},
        {"the middle key", &mapping.middleKey, 0, 127},
        {"the reference key", &mapping.referenceKey, 0, 127},
        {"the reference frequency", nullptr, 0, 0},
        {"the octave degree", &mapping.octaveDegree, 0, INT_MAX},
    };
    std::size_t at = 0;
    int referenceLine = 0;
    for (const Header& field : header) {
        // The error names the line after the file's last one, where the value would have been
        // added.
        if (at >= lines.size()) {
            return {std::nullopt, split.At(split.end, std::string(field.what) + " is missing")};
        }
        const ScalaLine& line = lines[at++];
        if (field.field == nullptr) {
            const std::string_view word = FirstWord(line.text);
            double hz = 0;
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), hz,
                                                      std::chars_format::fixed);
            // from_chars also takes a minus sign and words such as "inf" and "nan", so the first
            // character must be a digit or a point. The end check refuses trailing characters:
            // "440Hz" stops at the H, and "4e2" at the e, as the fixed format reads no exponent.
            const bool plain = !word.empty() && (word.front() == '.' ||
                                                 (word.front() >= '0' && word.front() <= '9'));
            if (!plain || error != std::errc{} || end != word.data() + word.size() ||
                !std::isfinite(hz) || hz <= 0) {
                return {std::nullopt,
                        split.At(line.number, std::string(field.what) +
                                                  " is due here, a number of Hz above 0 such "
                                                  "as 440.0, not " +
                                                  Quoted(line.text))};
            }
            mapping.referenceHz = hz;
            continue;
        }
        const ReadResult<int> value = Field(line, field.what, field.lowest, field.highest);
        if (!value.value) {
            return {std::nullopt, split.At(line.number, value.error)};
        }
        *field.field = *value.value;
        // Remembered because the reference key can be checked only once the whole pattern is read,
        // and the error should still point at its line.
        if (field.field == &mapping.referenceKey) {
            referenceLine = line.number;
        }
    }
    for (; at < lines.size(); ++at) {
        const ScalaLine& line = lines[at];
        // Checked before the line is read, so a linear map, with size 0, accepts no entries at
        // all.
        if (mapping.entries.size() >= static_cast<std::size_t>(mapping.size)) {
            return {std::nullopt,
                    split.At(line.number, "the pattern has " + std::to_string(mapping.size) +
                                              " entries; this line is one more")};
        }
        const std::string_view word = FirstWord(line.text);
        if (word == "x" || word == "X") {
            mapping.entries.emplace_back();
            continue;
        }
        const ReadResult<int> degree = Field(line, "a degree or x", 0, INT_MAX);
        if (!degree.value) {
            return {std::nullopt, split.At(line.number, degree.error)};
        }
        mapping.entries.emplace_back(*degree.value);
    }
    // With size 12, middle key 60 and reference key 69, entry 9 must exist and not be x. A linear
    // map passes for any reference key.
    if (!mapping.DegreeOf(mapping.referenceKey)) {
        return {std::nullopt, split.At(referenceLine,
                                       "the reference key " + std::to_string(mapping.referenceKey) +
                                           " carries no degree in the pattern, so it cannot "
                                           "sound at the reference frequency")};
    }
    return {std::move(mapping), {}};
}

ReadResult<KeyboardMapping> ReadKeyboardMapping(const std::string& file) {
    std::string text;
    if (std::string why = ReadScalaFile(file, text); !why.empty()) {
        return {std::nullopt, std::move(why)};
    }
    return ParseKeyboardMapping(text, file);
}

} // namespace aerolyre
