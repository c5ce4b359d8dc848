// Scala tunings (.scl) and keyboard mappings (.kbm) as read, and where their degrees lie on
// MIDI's pitches; the tunings that ship with the program against their definitions.
#include "tuning/TuningPitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

// Joins the source folder, which the build passes in as a macro, and a file name, so the tests
// read the tunings where they are kept.
std::string Shipped(const char* name) {
    return std::string(AEROLYRE_TUNINGS_SOURCE_DIR) + "/" + name;
}

// Parses under the fixed name t.scl. A parse that fails is recorded and then replaced by a
// one-pitch tuning, so the caller gets a value to go on with; callers that index several pitches
// must check the size first.
Tuning TuningOf(const std::string& text) {
    ReadResult<Tuning> read = ParseTuning(text, "t.scl");
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns one.
    EXPECT_TRUE(read.value.has_value()) << read.error;
    return read.value.value_or(Tuning{"t.scl", "", {1200}});
}

// The same for a mapping, under the name m.kbm; after a failed parse the caller goes on with a
// default mapping.
KeyboardMapping MappingOf(const std::string& text) {
    ReadResult<KeyboardMapping> read = ParseKeyboardMapping(text, "m.kbm");
    EXPECT_TRUE(read.value.has_value()) << read.error;
    return read.value.value_or(KeyboardMapping{});
}

// Semitones in cents, one of them with a bare trailing dot ("200."), closed by the octave as a
// ratio. Tests that use it can give expected pitches as whole MIDI notes.
const std::string TwelveEqual = "12 equal\n12\n100.0\n200.\n300.0\n400.0\n500.0\n600.0\n700.0\n"
                                "800.0\n900.0\n1000.0\n1100.0\n2/1\n";

TEST(Tuning, ReadsCentsRatiosAndWholeNumbersAsTheFormatSays) {
    // A meantone fragment: comments anywhere, cents and ratios, text after a value, leading
    // blanks and tabs, a carriage return before each line break, lines after the last pitch.
    const Tuning meantone = TuningOf("! meantone.scl\r\n"
                                     "!\r\n"
                                     "Quarter-comma meantone, a part\r\n"
                                     " 5\r\n"
                                     "! the degrees\r\n"
                                     " 193.157 D\r\n"
                                     "\t5/4\tE, a pure third\r\n"
                                     "503.4215\r\n"
                                     "696.578428\tG\r\n"
                                     "2\r\n"
                                     "whatever follows the pitches\r\n");
    // The first line that is no comment is the description, and it comes back without its carriage
    // return.
    EXPECT_EQ(meantone.description, "Quarter-comma meantone, a part");
    // Five pitches, as the count line says: the text after the fifth is not read as a pitch, and
    // degree 0 is not counted.
    ASSERT_EQ(meantone.Size(), 5);
    // A dot decides how a value is read. 193.157 has one and is cents; 5/4 has none and becomes
    // 1200 * log2(5/4) = 386.31; the plain 2 is the ratio 2/1, so 1200.
    const double expected[] = {193.157, 386.3137138648348, 503.4215, 696.578428, 1200};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(meantone.cents[i], expected[i], 1e-9) << "degree " << i + 1;
    }
    // A value and the text after it, an empty description, negative cents, a period of 3/1,
    // the largest numbers the format asks a reader to take.
    const struct {
        const char* text;
        const char* description;
        // The expected pitches in cents, the period last. In the last case "2." gives 2 cents,
        // because of its dot, where "2" would give the octave, 1200.
        std::vector<double> cents;
    } cases[] = {
        {"d\n2\n5/4 major third\n2/1\n", "d", {386.3137138648348, 1200}},
        {"\n1\n2/1\n", "", {1200}},
        {"!only\n\n2\n-5.0\n2/1\n", "", {-5, 1200}},
        {"BP\n2\n27/25\n3/1\n", "BP", {133.2375749734, 1901.9550008654}},
        {"big\n1\n2147483647/1073741824\n", "big", {1199.999999193831}},
        {"dot first\n2\n.5\n2.\n", "dot first", {0.5, 2}},
    };
    for (const auto& c : cases) {
        const Tuning tuning = TuningOf(c.text);
        EXPECT_EQ(tuning.description, c.description) << c.text;
        // Must end the test on a mismatch, since the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(tuning.cents.size(), c.cents.size()) << c.text;
        for (std::size_t i = 0; i < c.cents.size(); ++i) {
            EXPECT_NEAR(tuning.cents[i], c.cents[i], 1e-6) << c.text;
        }
    }
}

TEST(Tuning, ABrokenFileNamesItsLineAndWhy) {
    const struct {
        const char* text;
        // The start of the message, not always all of it: some cases stop before the explanation
        // that follows.
        const char* error;
    } cases[] = {
        {"", "t.scl:1: the description line is missing"},
        {"! only a comment\n", "t.scl:2: the description line is missing"},
        {"desc\n", "t.scl:2: the number of notes is missing"},
        {"desc\nmany\n2/1\n", "t.scl:2: the number of notes is due here, not \"many\""},
        {"desc\n-3\n2/1\n", "t.scl:2: the number of notes is due here, not \"-3\""},
        {"desc\n0\n", "t.scl:2: the number of notes is 0; a tuning needs at least its period"},
        {"desc\n3\n!c\n100.0\n2/1\n", "t.scl:6: 3 pitches are due, the file ends after 2"},
        {"desc\n2\n-5/4\n2/1\n", "t.scl:3: the ratio \"-5/4\" is negative"},
        {"desc\n2\n0/1\n2/1\n", "t.scl:3: the ratio \"0/1\" is zero"},
        {"desc\n2\n0\n2/1\n", "t.scl:3: the ratio \"0\" is zero"},
        {"desc\n2\n3/0\n2/1\n", "t.scl:3: the ratio \"3/0\" divides by zero"},
        {"desc\n2\nfifth\n2/1\n", "t.scl:3: \"fifth\" is not a ratio (a/b or a whole number) nor "
                                  "cents"},
        {"desc\n2\n5/4/3\n2/1\n", "t.scl:3: \"5/4/3\" is not a ratio"},
        {"desc\n2\n5/\n2/1\n", "t.scl:3: \"5/\" is not a ratio"},
        {"desc\n2\n+5/4\n2/1\n", "t.scl:3: \"+5/4\" is not a ratio"},
        {"desc\n2\n1.5e3\n2/1\n", "t.scl:3: \"1.5e3\" is not a number of cents"},
        {"desc\n2\n1.2.3\n2/1\n", "t.scl:3: \"1.2.3\" is not a number of cents"},
        {"desc\n2\n.\n2/1\n", "t.scl:3: \".\" is not a number of cents"},
        {"desc\n2\n696.578428!x\n2/1\n", "t.scl:3: \"696.578428!x\" is not a number of cents"},
        {"desc\n2\n99999999999999999999/1\n2/1\n", "t.scl:3: the ratio \"99999999999999999999/1\" "
                                                   "has a number too large to read"},
        {"desc\n2\n\n2/1\n", "t.scl:3: a pitch is due here"},
        {"desc\n1\n1/1\n", "t.scl:3: the last pitch is the period, which must lie above 1/1, "
                           "not \"1/1\""},
        {"desc\n2\n100.0\n-1200.0\n", "t.scl:4: the last pitch is the period"},
    };
    for (const auto& c : cases) {
        const ReadResult<Tuning> read = ParseTuning(c.text, "t.scl");
        EXPECT_FALSE(read.value.has_value()) << c.text;
        // rfind with position 0 can match only at the very start, so this holds when the message
        // begins with the expected text.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << "\n  says: " << read.error;
    }
    // A file that cannot be read has no line to name: the message is the path and the system's
    // reason.
    const ReadResult<Tuning> missing = ReadTuning("/nonexistent/t.scl");
    EXPECT_EQ(missing.error, "/nonexistent/t.scl: No such file or directory");
    EXPECT_EQ(ReadTuning("/").error, "/: Is a directory");
    // A device is no tuning, nor a mapping: it would never end.
    EXPECT_EQ(ReadTuning("/dev/zero").error, "/dev/zero: not a regular file");
    EXPECT_EQ(ReadKeyboardMapping("/dev/urandom").error, "/dev/urandom: not a regular file");
}

// An error quotes the file's bytes as plain text on one short line: escape sequences,
// carriage returns, bells and bytes that are no UTF-8 show as escapes, a long value is cut.
TEST(Tuning, AnErrorShowsTheFilesBytesSafely) {
    const struct {
        // A std::string, since one case is built at run time from three million digits. The
        // literal with \xff\xfe is split before 12 because a hex escape takes in every hex digit
        // that follows it.
        std::string text;
        // Chooses the parser: true for a keyboard mapping, false for a tuning.
        bool mapping;
        // The whole message, compared exactly, so that nothing unescaped can follow the expected
        // part. The three million sevens must come out as 59 of them and an ellipsis. In
        // "many\r\a" the carriage return is quoted because it does not stand right before the line
        // break.
        std::string error;
    } cases[] = {
        {"desc\n2\n\x1b[2J\x1b[31m\n2/1\n", false,
         "t.scl:3: \"\\x1b[2J\\x1b[31m\" is not a ratio (a/b or a whole number) nor cents"},
        {"desc\nmany\r\a\n2/1\n", false,
         "t.scl:2: the number of notes is due here, not \"many\\r\\a\""},
        {"desc\n2\n5/4\xc3\n2/1\n", false,
         "t.scl:3: \"5/4\\xc3\" is not a ratio (a/b or a whole number) nor cents"},
        {"desc\n2\n" + std::string(3'000'000, '7') + ".5\n2/1\n", false,
         "t.scl:3: \"" + std::string(59, '7') + "…\" is not a number of cents"},
        {"\xff\xfe"
         "12\n",
         true,
         "m.kbm:1: the size of the pattern is due here, a whole number 0 or more, not "
         "\"\\xff\\xfe12\""},
        {"0\n0\n127\n60\n69\n440\x1b]0;x\a\n12\n", true,
         "m.kbm:6: the reference frequency is due here, a number of Hz above 0 such as 440.0, "
         "not \"440\\x1b]0;x\\a\""},
    };
    for (const auto& c : cases) {
        const std::string error = c.mapping ? ParseKeyboardMapping(c.text, "m.kbm").error
                                            : ParseTuning(c.text, "t.scl").error;
        // Only the first 80 bytes of the input go into a failure's output, as one input is
        // millions of bytes long.
        EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    }
}

// Built without a mapping (nullptr), so degree 0 takes its default place. Pitches are in semitones
// on MIDI's scale, a hundredth of the file's cents: a period of 1200 cents is 12.
TEST(TuningPitches, DegreeZeroSitsOnNote60AndTheDegreesRepeatEachPeriod) {
    const Tuning twelve = TuningOf(TwelveEqual);
    const TuningPitches equal(twelve, nullptr);
    EXPECT_DOUBLE_EQ(equal.DegreeZero(), 60);
    EXPECT_DOUBLE_EQ(equal.Period(), 12);
    // Of two degrees at the same distance, the lower.
    const struct {
        double pitch;
        // The answer is not held to MIDI's 0 to 127: -3.7 gives -4 and 127.6 gives 128.
        double nearest;
    } nearest[] = {{60.2, 60}, {60.5, 60}, {60.51, 61}, {59.5, 59}, {-3.7, -4}, {127.6, 128}};
    for (const auto& n : nearest) {
        EXPECT_NEAR(equal.Nearest(n.pitch), n.nearest, 1e-9) << n.pitch;
    }
    // The default board, 54 to 90: every semitone, named by degree and period.
    const std::vector<TuningPitches::Degree> board = equal.Within(54, 90, 1000);
    // Both ends belong to the range: 90 - 54 + 1 = 37.
    ASSERT_EQ(board.size(), 37u);
    for (std::size_t i = 0; i < board.size(); ++i) {
        const int note = 54 + static_cast<int>(i);
        EXPECT_NEAR(board[i].pitch, note, 1e-9);
        // 60 is a multiple of 12, so the degree is the note's remainder: 54 is degree 6, 60 is
        // degree 0.
        EXPECT_EQ(board[i].degree, ((note % 12) + 12) % 12);
        // Taking the degree off first makes the division exact, so rounding toward zero cannot
        // spoil periods below 60: for 59, degree 11, it is (59 - 60 - 11) / 12 = -1.
        EXPECT_EQ(board[i].period, (note - 60 - board[i].degree) / 12);
    }
    EXPECT_EQ(board.front().period, -1);
    // On a board of one column a semitone, every other semitone: lines stay 2 columns apart.
    const std::vector<TuningPitches::Degree> narrow = equal.Within(54, 90, 36);
    // 54, 56 and so on up to 90: 36 / 2 + 1 = 19 lines.
    ASSERT_EQ(narrow.size(), 19u);
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        EXPECT_NEAR(narrow[i].pitch, 54 + 2.0 * static_cast<double>(i), 1e-9);
    }

    // A period of 3/1, with degrees out of order and one below degree 0.
    const TuningPitches tritave(TuningOf("odd\n3\n1100.0\n-100.0\n3/1\n"), nullptr);
    EXPECT_NEAR(tritave.Period(), 19.019550008654, 1e-9);
    // A column here is 22 / 100 = 0.22 semitones, so even 59 and 60 lie more than four columns
    // apart and no degree is left out for lack of room.
    const std::vector<TuningPitches::Degree> around = tritave.Within(58, 80, 100);
    std::vector<double> pitches;
    for (const TuningPitches::Degree& d : around) {
        pitches.push_back(d.pitch);
    }
    // The period rounded up in its twelfth decimal. The query 71 - 3 * p below therefore lies a
    // hair under the degree it asks for and must find that one; a value rounded down would ask
    // from just above it.
    const double p = 19.019550008654;
    // In order of pitch, not of degree number: degree 2, at -100 cents, comes before degree 0, and
    // degree 1 at 71 comes after both.
    const std::vector<double> expected{59, 60, 71, 59 + p, 60 + p};
    ASSERT_EQ(pitches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(pitches[i], expected[i], 1e-9) << i;
    }
    EXPECT_EQ(around[3].degree, 2);
    EXPECT_EQ(around[3].period, 1);
    // 71 and 78.02 are neighbours with their midpoint near 74.51, so 74 goes down and 75 goes up
    // into the next period.
    EXPECT_NEAR(tritave.Nearest(74), 71, 1e-9);
    EXPECT_NEAR(tritave.Nearest(75), 59 + p, 1e-9);
    // The lowest degree at or above a pitch, across periods.
    const struct {
        double pitch;
        double at;
        int degree;
        // Counted by the period's own degree 0, not by where the pitch lies: 59 is below 60 and
        // still belongs to period 0, as that period's degree 2.
        long long period;
    } above[] = {
        {59, 59, 2, 0},
        {59.001, 60, 0, 0},
        {60, 60, 0, 0},
        {71.5, 59 + p, 2, 1},
        {59 + p - 1e-6, 59 + p, 2, 1},
        {58.9 - p, 59 - p, 2, -1},
        {71 - 3 * p, 71 - 3 * p, 1, -3},
    };
    for (const auto& a : above) {
        const std::optional<TuningPitches::Degree> degree = tritave.AtOrAbove(a.pitch);
        // Ends the test on an empty result, which the lines below would dereference.
        ASSERT_TRUE(degree) << a.pitch;
        EXPECT_NEAR(degree->pitch, a.at, 1e-9) << a.pitch;
        EXPECT_EQ(degree->degree, a.degree) << a.pitch;
        EXPECT_EQ(degree->period, a.period) << a.pitch;
    }
}

// The columns of degree lines on the default board (54 to 90 over 992 pixels).
std::vector<int> LineColumns(const std::vector<TuningPitches::Degree>& lines) {
    std::vector<int> columns;
    for (const TuningPitches::Degree& line : lines) {
        // The bounds and width must match those the callers give to Within, or the gaps measured
        // between columns would mean nothing.
        columns.push_back(BoardColumn(line.pitch, 54, 90, 992));
    }
    return columns;
}

// A tuning with more degrees than the board has columns: lines across the whole board, no two
// closer than 2 columns, degree 0 on each of its periods. 1000 equal steps put three degrees
// in each column, so a line every other column, or every third before degree 0's.
TEST(TuningPitches, DenseDegreesAreDrawnAcrossTheWholeBoardTwoColumnsApart) {
    std::string text = "1000 equal\n1000\n";
    // Stops at 999: the thousandth pitch is the period, added after the loop as 2/1.
    for (int step = 1; step < 1000; ++step) {
        // std::to_string writes a double with six decimals, so each value has a dot and is read as
        // cents. Step 5 becomes "6.000000"; a plain 6 would be read as the ratio 6/1.
        text += std::to_string(1.2 * step) + "\n";
    }
    text += "2/1\n";
    const TuningPitches thousand(TuningOf(text), nullptr);
    const std::vector<TuningPitches::Degree> lines = thousand.Within(54, 90, 992);
    const std::vector<int> columns = LineColumns(lines);
    // With gaps of 2, columns 0 to 992 hold 497 lines. A gap of 3 is allowed only before 60, 72
    // and 84, which costs a line at most, so a count of 490 or less means that part of the board
    // was left bare.
    ASSERT_GT(columns.size(), 490u);
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), 992);
    std::vector<double> periods;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].degree == 0) {
            periods.push_back(lines[i].pitch);
        }
        if (i > 0) {
            const int gap = columns[i] - columns[i - 1];
            // Degree 0 keeps its own column even when that is an odd number of columns after the
            // last line; the degree that would stand one column before it gives way, which leaves
            // a gap of 3.
            EXPECT_TRUE(gap == 2 || (gap == 3 && lines[i].degree == 0))
                << "a gap of " << gap << " before line " << i << ", degree " << lines[i].degree;
        }
    }
    // Compared without tolerance: 60 and a period of 12 are exact in a double, so no error may
    // build up from one period to the next.
    EXPECT_EQ(periods, (std::vector<double>{60, 72, 84}));
    // Degrees a cent apart share a column: the second is not drawn beside the first.
    const TuningPitches close(TuningOf("close\n3\n100.0\n101.0\n2/1\n"), nullptr);
    // The board has 992 / 36, about 27.6, columns to a semitone, so a cent is little more than a
    // quarter of a column.
    const std::vector<TuningPitches::Degree> apart = close.Within(54, 90, 992);
    ASSERT_EQ(apart.size(), 6u); // 60, 61, 72, 73, 84 and 85; 101.0 at none
    for (const TuningPitches::Degree& line : apart) {
        EXPECT_NE(line.degree, 2);
    }
}

// A period far too small for the board to show its degrees apart, and a degree far from
// degree 0: a line every other column, and nothing hangs.
TEST(TuningPitches, DegreesTooDenseOrTooFarStillEnd) {
    // The only pitch is the period, 0.00000001 semitones, so the board spans about 3.6 billion
    // degrees, each a degree 0. Within cannot visit them one by one, and the two-column spacing
    // must hold for degree 0 as well.
    const TuningPitches dense(TuningOf("dense\n1\n0.000001\n"), nullptr);
    const std::vector<int> columns = LineColumns(dense.Within(54, 90, 992));
    ASSERT_EQ(columns.size(), 497u);
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(columns.back(), 992);
    // The degrees lie so close together that any pitch has one within half a period, far inside
    // the tolerance.
    EXPECT_NEAR(dense.Nearest(61.3), 61.3, 1e-6);
    // Only degree 0 lies on the board, at 60, 72 and 84.
    const TuningPitches far(TuningOf("far\n2\n99999999999999999999999.0\n2/1\n"), nullptr);
    // Degree 1 lies about 1e21 semitones up. Bringing it onto the board would take some 8e19
    // periods, more than a 64-bit period number can count, so it is expected to be left out.
    EXPECT_EQ(far.Within(54, 90, 992).size(), 3u);
    EXPECT_NEAR(far.Nearest(65), 60, 1e-9);
}

TEST(KeyboardMapping, PlacesDegreeZeroWhereTheReferenceKeySoundsItsFrequency) {
    const std::string header = "! m.kbm\n";
    const Tuning twelve = TuningOf(TwelveEqual);
    const Tuning nineteen = ReadTuning(Shipped("19-edo.scl")).value.value();
    const Tuning justMajor = ReadTuning(Shipped("just-major.scl")).value.value();
    const struct {
        const char* what;
        // One value a line: pattern size, first and last key, middle key, reference key, its
        // frequency, the octave degree, then the pattern, where x is a key without a degree. A
        // size of 0 maps the keys to degrees one by one from the middle key.
        std::string kbm;
        const Tuning* tuning;
        // The pitch at which degree 0 sounds, which need not be the middle key's number. In the
        // last case key 62 carries degree 2 and sounds 440 Hz, pitch 69, so degree 0 lies at 67.
        double zero;
    } cases[] = {
        {"the usual one: 60 and A 440",
         "12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", &twelve, 60},
        {"linear, middle 62", "0\n0\n127\n62\n69\n440.0\n0\n", &twelve, 62},
        {"linear, middle 62, 19 steps: A is degree 7", "0\n0\n127\n62\n69\n440.0\n0\n", &nineteen,
         64.57894736842105},
        {"A at 432 Hz", "0\n0\n127\n60\n69\n432\n12\n", &twelve, 59.68233346366571},
        {"the reference key itself carries degree 0 at 300 Hz", "0\n0\n127\n62\n62\n300.0\n0\n",
         &twelve, 62.36950772365466},
        {"seven degrees on the white keys: A carries degree 5, 5/3",
         "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", &justMajor,
         60.156412870005525},
        {"the same, A below the middle key: degree 5 less a period",
         "12\n0\n127\n60\n57\n220.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", &justMajor,
         60.156412870005525},
        {"entries left out at the end, empty lines after the last",
         "12\n0\n127\n60\n62\n440.0\n12\n0\n1\n2\n\n\n", &twelve, 67},
    };
    for (const auto& c : cases) {
        const KeyboardMapping mapping = MappingOf(header + c.kbm);
        // The shipped files give cents to six places.
        EXPECT_NEAR(TuningPitches(*c.tuning, &mapping).DegreeZero(), c.zero, 1e-6) << c.what;
    }
}

// The reference key is checked against the pattern, yet the error names the key's own line. Key 69
// is 9 above the middle key 60, so it needs the tenth entry; an x there and a pattern that ends
// earlier both count as no degree.
TEST(KeyboardMapping, ABrokenFileNamesItsLineAndWhy) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"!c\n", "m.kbm:2: the size of the pattern is missing"},
        {"12\n0\n127\n60\n69\n440.0\n", "m.kbm:7: the octave degree is missing"},
        {"twelve\n", "m.kbm:1: the size of the pattern is due here, a whole number 0 or more, "
                     "not \"twelve\""},
        {"-1\n", "m.kbm:1: the size of the pattern is due here"},
        {"0\n0\n128\n", "m.kbm:3: the last key retuned is due here, a whole number from 0 to "
                        "127, not \"128\""},
        {"0\n0\n127\n-1\n", "m.kbm:4: the middle key is due here"},
        {"0\n0\n127\n60\n69\n0\n12\n", "m.kbm:6: the reference frequency is due here, a number "
                                       "of Hz above 0 such as 440.0, not \"0\""},
        {"0\n0\n127\n60\n69\nA440\n12\n", "m.kbm:6: the reference frequency is due here"},
        {"0\n0\n127\n60\n69\n-440.0\n12\n", "m.kbm:6: the reference frequency is due here"},
        {"0\n0\n127\n60\n69\n440.0\noctave\n", "m.kbm:7: the octave degree is due here"},
        {"2\n0\n127\n60\n60\n440.0\n12\n0\ny\n", "m.kbm:9: a degree or x is due here"},
        {"2\n0\n127\n60\n60\n440.0\n12\n0\n-1\n", "m.kbm:9: a degree or x is due here"},
        {"1\n0\n127\n60\n60\n440.0\n12\n0\n1\n", "m.kbm:9: the pattern has 1 entries; this line "
                                                 "is one more"},
        {"0\n0\n127\n60\n69\n440.0\n12\n0\n", "m.kbm:8: the pattern has 0 entries"},
        {"!\n12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\nx\n",
         "m.kbm:6: the reference key 69 carries no degree in the pattern"},
        {"12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n", "m.kbm:5: the reference key 69 carries no "
                                                     "degree"},
    };
    for (const auto& c : cases) {
        const ReadResult<KeyboardMapping> read = ParseKeyboardMapping(c.text, "m.kbm");
        EXPECT_FALSE(read.value.has_value()) << c.text;
        // A prefix match again, as several cases give only the start of the message.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << "\n  says: " << read.error;
    }
}

// Each tuning that ships with the program, read from its file, against its definition.
TEST(ShippedTunings, HoldWhatTheirNamesSay) {
    const auto equal = [](int steps, double period) {
        std::vector<double> cents;
        // Starts at 1, since a tuning does not list degree 0; the last step is the period itself.
        for (int k = 1; k <= steps; ++k) {
            cents.push_back(k * period / steps);
        }
        return cents;
    };
    const auto ratios = [](std::vector<std::pair<int, int>> list) {
        std::vector<double> cents;
        for (const auto& [a, b] : list) {
            // The cast makes this a floating-point division; in whole numbers 9 / 8 would be 1 and
            // give 0 cents.
            cents.push_back(1200 * std::log2(static_cast<double>(a) / b));
        }
        return cents;
    };
    // Quarter-comma meantone: fifths of 5^(1/4), from Eb (-3) to G# (8), within the octave.
    std::vector<double> meantone;
    // Numbers of fifths up or down from degree 0, ordered by the pitch they reach within the
    // octave: 7 fifths come to 76.05 cents, 2 to 193.16, -3 to 310.26. Another order would not
    // match the file's degrees.
    for (const int fifths : {7, 2, -3, 4, -1, 6, 1, 8, 3, -2, 5}) {
        const double cents = fifths * 300 * std::log2(5.0);
        // floor rounds down for negative values too, so fifths downward also land within the
        // octave: -1 gives -696.58 + 1200 = 503.42.
        meantone.push_back(cents - 1200 * std::floor(cents / 1200));
    }
    meantone.push_back(1200);
    const struct {
        const char* file;
        std::vector<double> cents;
    } cases[] = {
        {"19-edo.scl", equal(19, 1200)},
        {"24-edo.scl", equal(24, 1200)},
        {"31-edo.scl", equal(31, 1200)},
        {"bohlen-pierce.scl", equal(13, 1200 * std::log2(3.0))},
        {"just-major.scl", ratios({{9, 8}, {5, 4}, {4, 3}, {3, 2}, {5, 3}, {15, 8}, {2, 1}})},
        {"pythagorean.scl", ratios({{2187, 2048},
                                    {9, 8},
                                    {32, 27},
                                    {81, 64},
                                    {4, 3},
                                    {729, 512},
                                    {3, 2},
                                    {6561, 4096},
                                    {27, 16},
                                    {16, 9},
                                    {243, 128},
                                    {2, 1}})},
        {"meantone-quarter-comma.scl", meantone},
    };
    for (const auto& c : cases) {
        const ReadResult<Tuning> read = ReadTuning(Shipped(c.file));
        // Fatal, because the checks below dereference the value.
        ASSERT_TRUE(read.value.has_value()) << read.error;
        EXPECT_FALSE(read.value->description.empty()) << c.file;
        ASSERT_EQ(read.value->cents.size(), c.cents.size()) << c.file;
        for (std::size_t i = 0; i < c.cents.size(); ++i) {
            EXPECT_NEAR(read.value->cents[i], c.cents[i], 1e-5) << c.file << " degree " << i + 1;
        }
    }
}

} // namespace

} // namespace aerolyre
