/*
 * Formats the line piece by piece straight into the caller's buffer, without a heap string or a
 * locale. Both lambdas write at out and move it on, throwing when a piece does not fit. No
 * terminating null is written, so the length in the result is what ends the text.
 */
#include "ui/StatusLineText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace aerolyre {

namespace {

constexpr std::array<const char*, 12> NoteNames = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                   "F#", "G ", "G#", "A ", "A#", "B "};

} // namespace

QLatin1String StatusLineText(StatusLineBuffer& buffer, double pitch, int loudness) {
    const int semitone = static_cast<int>(std::trunc(pitch + 0.5));
    // The remainder keeps the sign of the semitone, so 12 is added to keep the index in 0 to 11:
    // -1 gives 11, "B ".
    const char* name = NoteNames[static_cast<std::size_t>(((semitone % 12) + 12) % 12)];
    char* out = buffer.data();
    char* const end = buffer.data() + buffer.size();
    const auto text = [&](std::string_view part) {
        if (part.size() > static_cast<std::size_t>(end - out)) {
            throw std::length_error("Status line too long");
        }
        out = std::copy(part.begin(), part.end(), out);
    };
    const auto number = [&](auto value, auto... format) {
        const std::to_chars_result written = std::to_chars(out, end, value, format...);
        if (written.ec != std::errc{}) {
            throw std::length_error("Status line too long");
        }
        out = written.ptr;
    };
    text("Note=");
    text(name);
    text("(");
    number(semitone);
    text(" ");
    // For pitch 86.6 the semitone is 87, named "D#", and the deviation prints as -0.40.
    number(pitch - semitone, std::chars_format::fixed, 2);
    text(")  Vol=");
    number(loudness);
    return QLatin1String(buffer.data(), out - buffer.data());
}

} // namespace aerolyre
