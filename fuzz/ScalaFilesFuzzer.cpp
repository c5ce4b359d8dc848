// Fuzzes the reading of Scala files: the input is read as a tuning (.scl) and as a keyboard
// mapping (.kbm). Each read must give either a value or an error naming the file, never both;
// a tuning read must have a period above 0; and what reads must place its degrees on a board
// (the nearest degree to pitches across MIDI's range, the lines within the default board's
// span) in bounded time, with no more lines than the board's columns, none closer than the
// gap between lines.
#include "tuning/TuningPitches.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace aerolyre;

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "ScalaFilesFuzzer: %s\n", what);
        std::abort();
    }
}

template <typename T> void CheckRead(const ReadResult<T>& read, const std::string& file) {
    Require(read.value.has_value() == read.error.empty(), "a value and an error, or neither");
    Require(read.value || read.error.rfind(file + ":", 0) == 0, "an error without its file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReadResult<Tuning> tuning = ParseTuning(text, "f.scl");
    const ReadResult<KeyboardMapping> mapping = ParseKeyboardMapping(text, "f.kbm");
    CheckRead(tuning, "f.scl");
    CheckRead(mapping, "f.kbm");
    if (!tuning.value) {
        return 0;
    }
    Require(tuning.value->Size() >= 1 && tuning.value->PeriodCents() > 0, "no period above 0");
    for (const KeyboardMapping* placed : {static_cast<const KeyboardMapping*>(nullptr),
                                          mapping.value ? &*mapping.value : nullptr}) {
        const TuningPitches pitches(*tuning.value, placed);
        for (const double pitch : {0.0, 54.3, 72.0, 89.99, 127.0}) {
            (void)pitches.Nearest(pitch);
        }
        const std::vector<TuningPitches::Degree> lines = pitches.Within(54, 90, 992);
        Require(lines.size() <= 992, "more lines than the board's columns");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Require(lines[i].pitch >= 54 && lines[i].pitch <= 90, "a line off the board");
            Require(i == 0 || BoardColumn(lines[i].pitch, 54, 90, 992) -
                                      BoardColumn(lines[i - 1].pitch, 54, 90, 992) >=
                                  MinDegreeLineGap,
                    "two lines closer than the gap");
        }
    }
    return 0;
}
