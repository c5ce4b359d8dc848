// The start options and the Options menu in the window: note labels and scales on the board,
// the pitch snap on what a press sends, the port chosen at start, and a SoundFont chosen in
// the menu. Without options the window is as it always was (the other window tests).
#include "Program.h"
#include "support/FormFixture.h"

#include "app/CommandLine.h"
#include "devices/synth/SoundFontLocator.h"
#include "midi/SoundingNotes.h"
#include "tuning/ShippedTunings.h"
#include "ui/HandlerBoundary.h"
#include "ui/LaneMarks.h"
#include "ui/OptionsButton.h"
#include "ui/StatusLineText.h"

#include <QAction>
#include <QMenu>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Faint = 0xFFEAEAEA;

// Edge k of the default 36 lanes across the 992-pixel board.
int Edge(int k) {
    return static_cast<int>(std::int64_t{k} * 992 / 36);
}

// Fingers on the board through Qt's test touch device: every event lists each point held,
// and the fingers still down are lifted at the end, so that the device starts the next test
// with none.
class Fingers {
public:
    explicit Fingers(TFormMain& form)
        : FBoard(form.ImgBoard), FSequence(QTest::touchEvent(&form, Device(), false)) {}
    ~Fingers() {
        while (!FHeld.empty()) {
            const auto [id, at] = *FHeld.begin();
            Up(id, at.x(), at.y());
        }
    }
    Fingers(const Fingers&) = delete;
    Fingers& operator=(const Fingers&) = delete;
    void Down(int id, int x, int y) {
        Send(id, {x, y}, [&] { FSequence.press(id, {x, y}, FBoard); });
    }
    void Move(int id, int x, int y) {
        Send(id, {x, y}, [&] { FSequence.move(id, {x, y}, FBoard); });
    }
    void Up(int id, int x, int y) {
        Send(id, {x, y}, [&] { FSequence.release(id, {x, y}, FBoard); });
        FHeld.erase(id);
    }
    const std::map<int, QPoint>& Held() const { return FHeld; }

private:
    static QPointingDevice* Device() {
        static QPointingDevice* const device = QTest::createTouchDevice();
        return device;
    }
    template <typename Change> void Send(int id, QPoint at, Change change) {
        change();
        for (const auto& held : FHeld) {
            if (held.first != id) {
                FSequence.stationary(held.first);
            }
        }
        FHeld[id] = at;
        FSequence.commit();
    }

    ImageBoard* FBoard;
    QTest::QTouchEventWidgetSequence FSequence;
    std::map<int, QPoint> FHeld;
};

class OptionsMenuTest : public FormFixture {
protected:
    /// The options as the program checks them: files, and the tunings that ship.
    const OptionTable CheckedTable{ProgramOptionChecks()};

    void Start(const StartOptions& options) {
        Form.reset();
        Form = std::make_unique<TFormMain>(Service, CheckedTable, options);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->ImgBoard->resize(992, 398);
        Form->BtnClearClick(Form.get()); // the repaint, at the layout's size
    }
    QImage Picture() { return Form->ImgBoard->Bitmap().copy(); }
    // The MPE configuration message, then the settings sequence on all 16 channels.
    static Strings MpeSettings(int program, int range) {
        Strings sent{"B0 65 00", "B0 64 06", "B0 06 0F"};
        for (int c = 0; c < 16; ++c) {
            const Strings settings = Settings(c, program, range);
            sent.insert(sent.end(), settings.begin(), settings.end());
        }
        return sent;
    }
    void Choose(const char* text) {
        QAction* action = FindAction(Form->BtnOptions->Menu(), QString::fromUtf8(text));
        ASSERT_NE(action, nullptr) << text;
        action->trigger();
    }
    // The bend of a press at x, as sent.
    std::string BendOfPressAt(int x) {
        Forget();
        Press(x, 200);
        Release(x, 200);
        return Sent().empty() ? std::string() : Sent().front();
    }
};

TEST_F(OptionsMenuTest, LabelsNameEveryLineInTheTopBandAndLeaveTheRestOfTheLanes) {
    Start({});
    const QImage plain = Picture();
    StartOptions options;
    options.labels = true;
    Start(options);
    const QImage labelled = Picture();
    ASSERT_EQ(labelled.size(), plain.size());
    int changedInBand = 0;
    for (int y = 0; y < labelled.height(); ++y) {
        for (int x = 0; x < labelled.width(); ++x) {
            if (y >= LabelBandHeight) {
                ASSERT_EQ(labelled.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
            } else if (labelled.pixel(x, y) != plain.pixel(x, y)) {
                ++changedInBand;
            }
        }
    }
    EXPECT_GT(changedInBand, 0);
    // Base note 72, 18 semitones each way: line 0 is 54; C lines at 60 (line 6), 72 (18) and
    // 84 (30) are drawn dark in the band; other lines keep their white there.
    for (const int line : {6, 18, 30}) {
        EXPECT_NE(labelled.pixel(Edge(line), LabelBandHeight - 2), White) << "line " << line;
        EXPECT_NE(labelled.pixel(Edge(line) - 1, LabelBandHeight - 2), White) << "line " << line;
        EXPECT_EQ(labelled.pixel(Edge(line), LabelBandHeight + 5), White) << "line " << line;
    }
    // Some text near each line: a label darker than the lanes just beside it.
    for (const int line : {1, 7, 20}) {
        bool inked = false;
        for (int y = 1; y < LabelBandHeight; ++y) {
            for (int x = Edge(line) - 6; x <= Edge(line) + 6; ++x) {
                inked = inked || qGray(labelled.pixel(x, y)) < 0xA0;
            }
        }
        EXPECT_TRUE(inked) << "line " << line;
    }

    // Save Image writes them too.
    QImage saved;
    ASSERT_NO_FATAL_FAILURE(SaveImageInto(saved));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              labelled.convertToFormat(QImage::Format_RGB32));
}

// The labels of the board's end lines (F# at 54 and at 90) are whole: as wide in ink as the F#
// of a line inside the board (66), not cut by the board's ends.
TEST_F(OptionsMenuTest, TheEndLinesLabelsAreWhole) {
    StartOptions options;
    options.labels = true;
    Start(options);
    const QImage picture = Picture();
    // The columns with ink on the sharps' row, from left to right - 1.
    const auto inkWidth = [&picture](int left, int right) {
        int first = -1;
        int last = -1;
        for (int x = std::max(left, 0); x < std::min(right, picture.width()); ++x) {
            for (int y = LabelBandHeight / 2 + 1; y < LabelBandHeight; ++y) {
                if (qGray(picture.pixel(x, y)) < 0xA0) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    const int inside = inkWidth(Edge(12) - 14, Edge(12) + 15);
    ASSERT_GT(inside, 4);
    EXPECT_EQ(inkWidth(0, 20), inside);
    EXPECT_EQ(inkWidth(Edge(36) - 20, Edge(36)), inside);
}

TEST_F(OptionsMenuTest, AScaleDrawsTheLinesOfOtherNotesFaint) {
    StartOptions options;
    options.scale = *Scale::Parse("C-major");
    Start(options);
    const QImage picture = Picture();
    // Lines 0.. are notes 54 (F#) upwards: F# (0) and C# (7) are not in C major, C (6) and
    // D (8) are; the ends of a line keep the board's white border.
    for (const auto& [line, inScale] : {std::pair{0, false}, {6, true}, {7, false}, {8, true}}) {
        const QRgb expected = inScale ? White : Faint;
        EXPECT_EQ(picture.pixel(Edge(line), 200), expected) << "line " << line;
        if (line > 0) {
            EXPECT_EQ(picture.pixel(Edge(line) - 1, 200), expected) << "line " << line;
        }
        EXPECT_EQ(picture.pixel(Edge(line), 0), White) << "line " << line;
    }
    // Clear and range changes draw them again.
    Key(Form->SpnRange, Qt::Key_Down);
    EXPECT_NE(Picture(), picture);
    Key(Form->SpnRange, Qt::Key_Up);
    EXPECT_EQ(Picture(), picture);
}

TEST_F(OptionsMenuTest, SnapSendsTheBendOfThePulledPitch) {
    // x 520 plays bend 396: 72.87 semitones, nearest C major note 72.
    StartOptions options;
    EXPECT_EQ((Start(options), BendOfPressAt(520)), "E0 0C 43"); // 396 as played
    options.scale = *Scale::Parse("C-major");
    options.snapPercent = 100;
    Start(options);
    EXPECT_EQ(BendOfPressAt(520), "E0 00 40");
    options.snapPercent = 50;
    Start(options);
    EXPECT_EQ(BendOfPressAt(520), "E0 46 41"); // 198
    EXPECT_EQ(StatusText(), QString());
}

// The vertical position's loudness (63 at y 200 on the 398-pixel board, 127 at the top) in
// the place of expression: after the bend, before the note-on at a press. (The recording
// service shows every message as three bytes; channel pressure goes out as two.)
TEST_F(OptionsMenuTest, LoudnessGoesToTheChosenTarget) {
    const struct {
        LoudnessTarget target;
        Strings press;
        Strings move;
    } cases[] = {
        {LoudnessTarget::Cc11, {"B0 0B 3F", "90 48 7F"}, {"B0 0B 7F"}},
        {LoudnessTarget::Cc7, {"B0 07 3F", "90 48 7F"}, {"B0 07 7F"}},
        {LoudnessTarget::Cc74, {"B0 4A 3F", "90 48 7F"}, {"B0 4A 7F"}},
        {LoudnessTarget::Pressure, {"D0 3F 00", "90 48 7F"}, {"D0 7F 00"}},
        {LoudnessTarget::Velocity, {"90 48 3F"}, {}},
        {LoudnessTarget::None, {"90 48 7F"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LoudnessTargetName(c.target));
        StartOptions options;
        options.loudness = c.target;
        Start(options);
        Forget();
        Press(496, 200);
        Strings press{"E0 00 40"};
        press.insert(press.end(), c.press.begin(), c.press.end());
        EXPECT_EQ(Sent(), press);
        Forget();
        MoveTo(496, 0);
        Strings move{"E0 00 40"};
        move.insert(move.end(), c.move.begin(), c.move.end());
        EXPECT_EQ(Sent(), move);
        Release(496, 0);
    }
    // A velocity is never 0: a press at the bottom still starts the note.
    StartOptions options;
    options.loudness = LoudnessTarget::Velocity;
    Start(options);
    Forget();
    Press(496, 397);
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "90 48 01"}));
    Release(496, 397);
}

// Leaving a controller target in the menu sets that controller to its resting value on every
// channel in use, so that a note left at loudness 0 does not silence the notes after the
// switch; the new target applies from the next message.
TEST_F(OptionsMenuTest, LeavingALoudnessTargetRestsItsController) {
    const struct {
        LoudnessTarget target;
        const char* resting; // on channel c, as a format of the channel digit
    } cases[] = {
        {LoudnessTarget::Cc11, "B%X 0B 7F"},
        {LoudnessTarget::Cc7, "B%X 07 64"},
        {LoudnessTarget::Cc74, "B%X 4A 40"},
        {LoudnessTarget::Pressure, "D%X 00 00"},
    };
    const auto on = [](const char* format, int channel) {
        char text[16];
        std::snprintf(text, sizeof text, format, channel);
        return std::string(text);
    };
    for (const bool mpe : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(LoudnessTargetName(c.target) + (mpe ? " MPE" : ""));
            StartOptions options;
            options.loudness = c.target;
            options.mpe = mpe;
            Start(options);
            Press(496, 200);
            MoveTo(496, 398); // the bottom: loudness 0
            Release(496, 398);
            Forget();
            Choose("velocity");
            Strings resting;
            for (int channel = 0; channel < (mpe ? 16 : 1); ++channel) {
                resting.push_back(on(c.resting, channel));
            }
            EXPECT_EQ(Sent(), resting);
            Forget();
            Press(496, 200);
            // In MPE the next note takes the member channel left free longest, channel 3.
            EXPECT_EQ(Sent(),
                      (Strings{mpe ? "E2 00 40" : "E0 00 40", mpe ? "92 48 3F" : "90 48 3F"}));
            Release(496, 200);
        }
    }
    // Between targets without a controller, nothing is sent.
    StartOptions options;
    options.loudness = LoudnessTarget::Velocity;
    Start(options);
    Forget();
    Choose("none");
    EXPECT_TRUE(Sent().empty());
}

// A tablet's pen plays as the mouse does; with pen pressure, its pressure (0-1) is the
// loudness, 0-127, in the place of the position.
TEST_F(OptionsMenuTest, PenPressureSetsTheLoudness) {
    QPointingDevice pen(QStringLiteral("pen"), 7, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
                        3);
    const auto send = [&](QEvent::Type type, int x, int y, double pressure, Qt::MouseButtons held) {
        const QPointF at(x + 0.5, y + 0.5);
        QTabletEvent event(type, &pen, at, Form->ImgBoard->mapToGlobal(at), pressure, 0, 0, 0, 0, 0,
                           Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, held);
        QApplication::sendEvent(Form->ImgBoard, &event);
    };
    const struct {
        bool penPressure;
        Strings press;
        Strings move;
    } cases[] = {
        {false, {"E0 00 40", "B0 0B 3F", "90 48 7F"}, {"E0 00 40", "B0 0B 7F"}},
        {true, {"E0 00 40", "B0 0B 40", "90 48 7F"}, {"E0 00 40", "B0 0B 0D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.penPressure ? "pen pressure" : "position");
        StartOptions options;
        options.penPressure = c.penPressure;
        Start(options);
        Forget();
        send(QEvent::TabletPress, 496, 200, 0.5, Qt::LeftButton);
        EXPECT_EQ(Sent(), c.press);
        Forget();
        send(QEvent::TabletMove, 496, 0, 0.1, Qt::LeftButton);
        EXPECT_EQ(Sent(), c.move);
        Forget();
        send(QEvent::TabletRelease, 496, 0, 0.0, Qt::NoButton);
        EXPECT_EQ(Sent(), (Strings{"80 48 00"}));
    }
    // The mouse keeps the position's loudness.
    Forget();
    Press(496, 200);
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 0B 3F", "90 48 7F"}));
    Release(496, 200);
}

TEST_F(OptionsMenuTest, TheMenuOffersTheSameChoices) {
    Start({});
    const QImage plain = Picture();
    Choose("Note labels");
    EXPECT_NE(Picture(), plain);
    Choose("Note labels");
    EXPECT_EQ(Picture(), plain);

    Choose("major");
    Choose("100 %");
    EXPECT_EQ(BendOfPressAt(520), "E0 00 40");
    Choose("D"); // D major: C# (73) is in it and nearer than D for 72.87
    EXPECT_EQ(BendOfPressAt(520), "E0 47 43"); // 73: 455.1 -> 455
    Choose("Off");
    EXPECT_EQ(BendOfPressAt(520), "E0 0C 43");

    Choose("cc74");
    Forget();
    Press(496, 200);
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 4A 3F", "90 48 7F"}));
    Release(496, 200);
}

// The shipped tuning of that file name.
std::optional<Tuning> ShippedTuning(const char* name) {
    for (const aerolyre::ShippedTuning& shipped : ShippedTunings()) {
        if (shipped.file.ends_with(std::string("/") + name)) {
            return ReadTuning(shipped.file).value;
        }
    }
    ADD_FAILURE() << "no shipped tuning " << name << " in " << ShippedTuningFolder();
    return std::nullopt;
}

// The column of pitch on the default board (54 to 90 over 992 pixels).
int PitchColumn(double pitch) {
    return static_cast<int>(std::floor((pitch - 54) * 992 / 36 + 1e-9));
}

// With a tuning the semitone lines are faint and each degree has a white line at its pitch;
// with labels, the band names the degrees and darkens degree 0's line, and below the band
// nothing else changes.
TEST_F(OptionsMenuTest, ATuningDrawsALineAtEveryDegreeAndLabelsThem) {
    StartOptions options;
    options.tuning = ShippedTuning("19-edo.scl");
    ASSERT_TRUE(options.tuning);
    Start(options);
    const QImage tuned = Picture();
    std::vector<int> degreeColumns;
    for (int k = -10; k <= 48; ++k) {
        const double pitch = 60 + k * 12.0 / 19;
        if (pitch >= 54 && pitch <= 90) {
            degreeColumns.push_back(PitchColumn(pitch));
        }
    }
    ASSERT_EQ(degreeColumns.size(), 57u); // 54.32 (-9) to 89.68 (47)
    for (const int x : degreeColumns) {
        for (const int y : {5, 200, 396}) {
            EXPECT_EQ(tuned.pixel(x, y), White) << "degree at " << x << "," << y;
            EXPECT_EQ(tuned.pixel(x - 1, y), White) << "degree at " << x - 1 << "," << y;
        }
    }
    // A semitone line with no degree on or beside it is faint; so are the lanes' ends.
    int faint = 0;
    for (int line = 1; line < 36; ++line) {
        const int x = Edge(line);
        const bool nearDegree =
            std::any_of(degreeColumns.begin(), degreeColumns.end(),
                        [x](int column) { return column >= x - 1 && column <= x + 1; });
        if (!nearDegree) {
            EXPECT_EQ(tuned.pixel(x, 200), Faint) << "line " << line;
            ++faint;
        }
    }
    EXPECT_GE(faint, 20);
    // The lanes stay: between the degrees at columns 26 and 43, away from the semitone's.
    EXPECT_EQ(tuned.pixel(35, 200), 0xFFDDDDDD);

    options.labels = true;
    Start(options);
    const QImage labelled = Picture();
    for (int y = LabelBandHeight; y < labelled.height(); ++y) {
        for (int x = 0; x < labelled.width(); ++x) {
            ASSERT_EQ(labelled.pixel(x, y), tuned.pixel(x, y)) << x << "," << y;
        }
    }
    // Degree 0 lies on 60, 72 and 84: its line is dark in one row of the band.
    for (const int pitch : {60, 72, 84}) {
        const int x = PitchColumn(pitch);
        int dark = 0;
        for (int y = 1; y < LabelBandHeight; ++y) {
            dark += labelled.pixel(x, y) == 0xFF8C8C8C ? 1 : 0;
        }
        EXPECT_GE(dark, LabelBandHeight / 2 - 2) << "degree 0 at " << pitch;
    }
    // Ink near every degree's line.
    for (const int x : degreeColumns) {
        bool inked = false;
        for (int y = 1; y < LabelBandHeight; ++y) {
            for (int column = x - 4; column <= x + 4; ++column) {
                inked = inked || qGray(labelled.pixel(column, y)) < 0x90;
            }
        }
        EXPECT_TRUE(inked) << "degree at " << x;
    }

    // The snap aims at the degrees: x 520 plays 72.87, the nearest degree is 72.63 (20).
    options.snapPercent = 100;
    Start(options);
    EXPECT_EQ(BendOfPressAt(520), "E0 1F 42"); // 287: 0.6316 of 18 semitones' 8192
}

// A tuning of 1000 equal steps, three degrees to a column: lines every other column across the
// whole board (so it is white but for a column before each degree 0), and of the labels only
// those that fit apart.
TEST_F(OptionsMenuTest, ADenseTuningIsDrawnAcrossTheWholeBoardWithItsLabelsApart) {
    Tuning thousand{"1000-edo.scl", "1000 equal steps", {}};
    for (int step = 1; step <= 1000; ++step) {
        thousand.cents.push_back(1.2 * step);
    }
    StartOptions options;
    options.tuning = thousand;
    options.labels = true;
    Start(options);
    const QImage picture = Picture();
    std::vector<int> unlined;
    for (int x = 0; x < 992; ++x) {
        if (picture.pixel(x, 200) != White) {
            unlined.push_back(x);
        }
    }
    EXPECT_LE(unlined.size(), 3u) << "the first column without a line: " << unlined.front();
    // In each row of the band, ink in short runs (a label, or degree 0's dark line beside
    // one), never a blob of labels drawn over each other, and ink across the whole board.
    const auto inked = [&picture](int x, int top) {
        for (int y = top; y < top + LabelBandHeight / 2 - 1; ++y) {
            if (qGray(picture.pixel(x, y)) < 0x90) {
                return true;
            }
        }
        return false;
    };
    for (const int top : {1, LabelBandHeight / 2 + 1}) {
        int run = 0;
        int longest = 0;
        std::vector<bool> eighths(8, false);
        for (int x = 0; x < 992; ++x) {
            run = inked(x, top) ? run + 1 : 0;
            longest = std::max(longest, run);
            eighths[static_cast<std::size_t>(x * 8 / 992)] =
                eighths[static_cast<std::size_t>(x * 8 / 992)] || run > 0;
        }
        EXPECT_LE(longest, 24) << "band row at " << top;
        EXPECT_EQ(std::count(eighths.begin(), eighths.end(), true), 8) << "band row at " << top;
    }
    // Degree 0 (60, 72, 84) keeps its label and its dark line.
    for (const int pitch : {60, 72, 84}) {
        const int x = PitchColumn(pitch);
        int dark = 0;
        for (int y = 1; y < LabelBandHeight; ++y) {
            dark += picture.pixel(x, y) == 0xFF8C8C8C ? 1 : 0;
        }
        EXPECT_GE(dark, LabelBandHeight / 2 - 2) << "degree 0 at " << pitch;
    }
}

// The lines that name pitches move with the base note: a change of Note draws them again
// (the lanes alone look the same at every note, and keep the trail as ever).
TEST_F(OptionsMenuTest, TheLinesFollowTheBaseNote) {
    StartOptions options;
    options.tuning = ShippedTuning("19-edo.scl");
    Start(options);
    // Degree 0 on 60 lies on line 6 at base note 72, on line 5 at 73.
    EXPECT_EQ(Picture().pixel(Edge(6), 200), White);
    EXPECT_EQ(Picture().pixel(Edge(5), 200), Faint);
    Key(Form->SpnNote, Qt::Key_Up);
    EXPECT_EQ(Picture().pixel(Edge(5), 200), White);
    EXPECT_EQ(Picture().pixel(Edge(6), 200), Faint);

    // A scale's faint lines too: C major at 72, line 1 (55, G) white and line 0 (54, F#) faint;
    // at 73, line 0 is G.
    StartOptions scale;
    scale.scale = *Scale::Parse("C-major");
    Start(scale);
    EXPECT_EQ(Picture().pixel(Edge(1), 200), White);
    Key(Form->SpnNote, Qt::Key_Up);
    EXPECT_EQ(Picture().pixel(Edge(1), 200), Faint);

    // Without marks, the trail stays.
    Start({});
    Press(300, 100);
    Release(300, 100);
    const QImage played = Picture();
    Key(Form->SpnNote, Qt::Key_Up);
    EXPECT_EQ(Picture(), played);
}

// The Tuning submenu: twelve-tone equal (the default), the tunings that ship, and a file; a
// file that is no tuning, and a choice that would go against the scale, are refused with the
// reason and leave the options as they were.
TEST_F(OptionsMenuTest, TheTuningMenuOffersTheShippedTuningsAndRefusesWhatCannotBe) {
    Start({});
    const QImage plain = Picture();
    ASSERT_NE(FindAction(Form->BtnOptions->Menu(), QStringLiteral("12-tone equal")), nullptr);
    for (const aerolyre::ShippedTuning& shipped : ShippedTunings()) {
        EXPECT_NE(FindAction(Form->BtnOptions->Menu(), QString::fromStdString(shipped.name)),
                  nullptr)
            << shipped.name;
    }
    Choose("31 equal steps to the octave");
    ASSERT_TRUE(Form->BtnOptions->Options().tuning);
    EXPECT_EQ(Form->BtnOptions->Options().tuning->Size(), 31);
    const QImage tuned = Picture();
    EXPECT_NE(tuned, plain);
    EXPECT_TRUE(Boxes.empty());

    // A scale other than chromatic is refused while a tuning is in use.
    Choose("major");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "A tuning shows its own degrees, so the scale must stay chromatic");
    EXPECT_TRUE(Form->BtnOptions->Options().scale.IsChromatic());
    EXPECT_TRUE(FindAction(Form->BtnOptions->Menu(), QStringLiteral("chromatic"))->isChecked());
    EXPECT_FALSE(FindAction(Form->BtnOptions->Menu(), QStringLiteral("major"))->isChecked());
    EXPECT_EQ(Picture(), tuned);

    // A file that is no tuning: its line and why, and the tuning stays.
    QTemporaryDir dir;
    const std::string bad = dir.filePath(QStringLiteral("bad.scl")).toStdString();
    std::ofstream(bad) << "! bad\nthree notes, two given\n3\n3/2\n2/1\n";
    QAction* fromFile = FindAction(Form->BtnOptions->Menu(), QStringLiteral("From file…"));
    ASSERT_NE(fromFile, nullptr);
    Boxes.clear();
    RunHandler([&] { Form->BtnOptions->FileChosen(fromFile, bad); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text.toStdString(), bad + ":6: 3 pitches are due, the file ends after 2");
    EXPECT_EQ(Form->BtnOptions->Options().tuning->Size(), 31);
    // A FIFO chosen by mistake: refused at once, not waited on.
    const std::string fifo = dir.filePath(QStringLiteral("fifo.scl")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Boxes.clear();
    RunHandler([&] { Form->BtnOptions->FileChosen(fromFile, fifo); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text.toStdString(), fifo + ": not a regular file");
    EXPECT_EQ(Form->BtnOptions->Options().tuning->Size(), 31);
    // A good one is offered in the menu by its file's name, checked.
    const std::string good = dir.filePath(QStringLiteral("fifths.scl")).toStdString();
    std::ofstream(good) << "fifths\n2\n3/2\n2/1\n";
    Boxes.clear();
    RunHandler([&] { Form->BtnOptions->FileChosen(fromFile, good); });
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Form->BtnOptions->Options().tuning->file, good);
    QCoreApplication::processEvents(); // the menu is made again
    QAction* offered = FindAction(Form->BtnOptions->Menu(), QStringLiteral("fifths.scl"));
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->isChecked());

    // Twelve-tone equal: the board as it was.
    Choose("12-tone equal");
    EXPECT_FALSE(Form->BtnOptions->Options().tuning);
    EXPECT_EQ(Picture(), plain);

    // With a scale in use, a tuning is refused the same way.
    Choose("major");
    Boxes.clear();
    Choose("19 equal steps to the octave");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(Form->BtnOptions->Options().tuning);
    EXPECT_TRUE(FindAction(Form->BtnOptions->Menu(), QStringLiteral("12-tone equal"))->isChecked());
}

// A keyboard mapping places the tuning's degrees; without a tuning it is refused.
TEST_F(OptionsMenuTest, AKeyboardMappingMovesTheDegreesAndNeedsATuning) {
    Start({});
    QTemporaryDir dir;
    const std::string kbm = dir.filePath(QStringLiteral("d.kbm")).toStdString();
    // Degree 0 on D (62), with A at 440 Hz: the 12-tone degrees stay on the semitones, so 24
    // equal steps move by a quarter tone.
    std::ofstream(kbm) << "0\n0\n127\n62\n69\n440.0\n24\n";
    QAction* mapping = FindAction(Form->BtnOptions->Menu(), QStringLiteral("Keyboard mapping…"));
    ASSERT_NE(mapping, nullptr);
    RunHandler([&] { Form->BtnOptions->FileChosen(mapping, kbm); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "A keyboard mapping places the degrees of a tuning, so it needs one");
    EXPECT_FALSE(Form->BtnOptions->Options().keyboardMapping);

    Choose("31 equal steps to the octave");
    const QImage unmapped = Picture();
    Boxes.clear();
    RunHandler([&] { Form->BtnOptions->FileChosen(mapping, kbm); });
    EXPECT_TRUE(Boxes.empty());
    ASSERT_TRUE(Form->BtnOptions->Options().keyboardMapping);
    // The reference key 69 is 7 degrees above the middle key: 69 - 7 x 12/31 = 66.29.
    const QImage mapped = Picture();
    EXPECT_NE(mapped, unmapped);
    EXPECT_EQ(mapped.pixel(PitchColumn(69 - 7 * 12.0 / 31), 200), White);
    // Twelve-tone equal drops the mapping with the tuning.
    Choose("12-tone equal");
    EXPECT_FALSE(Form->BtnOptions->Options().keyboardMapping);
}

// The bend range goes out with the settings at once.
TEST_F(OptionsMenuTest, ABendRangeChosenSendsTheSettingsWithIt) {
    Start({});
    Forget();
    Choose("±2");
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 2));
    EXPECT_EQ(Form->BtnOptions->Options().bendRange, 2);
    // A press beyond reach starts on the key nearest to the pitch: 74.32 plays key 74.
    Forget();
    Press(560, 200);
    Release(560, 200);
    EXPECT_EQ(Sent(), (Strings{"E0 29 4A", "B0 0B 3F", "90 4A 7F", "80 4A 00"}));
    Forget();
    Choose("Off (half of Range)");
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 18));
    StartOptions options;
    options.bendRange = 5;
    Form.reset();
    Forget();
    Start(options);
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 5));
    EXPECT_TRUE(FindAction(Form->BtnOptions->Menu(), QStringLiteral("±5"))->isChecked());
}

// Round from the menu: a note held still 29 cents sharp of C (x 504) bends to C by the
// window's own timer, every 5 ms, with the status line; the timer runs only while it rounds.
TEST_F(OptionsMenuTest, RoundBendsAHeldNoteToItsNoteWhileThePointerStandsStill) {
    const auto timerRuns = [this] {
        for (const QTimer* timer : Form->findChildren<QTimer*>()) {
            if (timer->isActive() && timer->interval() == 5) {
                return true;
            }
        }
        return false;
    };
    const Strings sharp{"E0 04 41", "B0 0B 3F", "90 48 7F"};
    Start({});
    Forget();
    Press(504, 200);
    EXPECT_FALSE(timerRuns());
    QTest::qWait(100);
    EXPECT_EQ(Sent(), sharp);
    Release(504, 200);

    Choose("100 ms");
    Forget();
    Press(504, 200);
    EXPECT_TRUE(timerRuns());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Sent().back() == "E0 00 40"; }, 3000));
    const Strings sent = Sent();
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 3), sharp);
    EXPECT_GT(sent.size(), 20u);
    StatusLineBuffer buffer;
    EXPECT_EQ(StatusText(), QString(StatusLineText(buffer, 72, 63)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timerRuns(); }, 1000));
    QTest::qWait(50);
    EXPECT_EQ(Sent().size(), sent.size());
    Release(504, 200);

    // Round initial: the note starts on C, and nothing needs rounding until it moves.
    Choose("Round initial");
    Forget();
    Press(504, 200);
    EXPECT_EQ(Sent().front(), "E0 00 40");
    EXPECT_FALSE(timerRuns());
    Release(504, 200);
    // The Round submenu's Off turns rounding over time off again.
    QAction* round = FindAction(Form->BtnOptions->Menu(), QStringLiteral("Round"));
    ASSERT_NE(round, nullptr);
    ASSERT_NE(round->menu(), nullptr);
    FindAction(round->menu(), QStringLiteral("Off"))->trigger();
    Choose("Round initial");
    EXPECT_EQ(Form->BtnOptions->Options().roundMs, 0);
    EXPECT_FALSE(Form->BtnOptions->Options().roundInitial);
    EXPECT_EQ(BendOfPressAt(504), "E0 04 41");
}

// A value given on the command line that the Round submenu does not offer is offered too.
TEST_F(OptionsMenuTest, TheRoundMenuOffersTheCommandLinesValue) {
    StartOptions options;
    options.roundMs = 250;
    Start(options);
    QAction* round = FindAction(Form->BtnOptions->Menu(), QStringLiteral("Round"));
    ASSERT_NE(round, nullptr);
    QStringList texts;
    for (const QAction* action : round->menu()->actions()) {
        texts << WithoutMnemonic(action->text()) + (action->isChecked() ? "*" : "");
    }
    EXPECT_EQ(texts.join(','), "Off,50 ms,100 ms,200 ms,400 ms,800 ms,250 ms*");
}

TEST_F(OptionsMenuTest, APortOptionChoosesTheFirstDeviceWhoseNameHoldsIt) {
    Service.DeviceNames = {"Synth A", "Port B", "Port BB"};
    const struct {
        const char* port;
        int index;
    } cases[] = {{"port b", 2}, {"SYNTH", 1}, {"default", 0}, {"nothing like it", 0}};
    for (const auto& c : cases) {
        StartOptions options;
        options.port = c.port;
        Form.reset();
        Forget();
        Start(options);
        EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), c.index) << c.port;
        ASSERT_FALSE(Service.Log.empty());
        EXPECT_EQ(Service.Log.front().rfind("open " + std::to_string(c.index - 1) + " ", 0), 0u)
            << c.port << ": " << Service.Log.front();
    }
}

TEST_F(OptionsMenuTest, ASoundFontChosenReopensTheDefaultPort) {
    Service.DeviceNames = {"Synth A"};
    struct Chosen : SoundFontSetting {
        void SetSoundFont(std::string file) override { files.push_back(file); }
        std::vector<std::string> files;
    } synth;
    Form.reset();
    Form = std::make_unique<TFormMain>(Service, CheckedTable, StartOptions{}, nullptr, &synth);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    std::vector<std::string>& chosen = synth.files;
    QAction* soundFont = FindAction(Form->BtnOptions->Menu(), QStringLiteral("SoundFont…"));
    ASSERT_NE(soundFont, nullptr);
    // A SoundFont that is there, as the menu checks the file as the command line does.
    const std::string other = SoundFontLocator::Find();
    ASSERT_FALSE(other.empty()) << "no GM SoundFont installed";
    Forget();
    Form->BtnOptions->FileChosen(soundFont, other);
    EXPECT_EQ(chosen, (std::vector<std::string>{other}));
    ASSERT_EQ(Service.Log.size(), 3u);
    EXPECT_EQ(Service.Log[2].rfind("open -1 ", 0), 0u) << Service.Log[2];
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 18));

    // On another device the port stays as it is.
    Form->CmbMidiDevice->setCurrentIndex(1);
    Forget();
    Form->BtnOptions->FileChosen(soundFont, other);
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(Service.Log.empty());
}

// MPE: the zone's configuration and the settings on every channel, at start and at every
// settings change; the CH box has no say.
TEST_F(OptionsMenuTest, MpeConfiguresTheZoneAndSendsTheSettingsToEveryChannel) {
    StartOptions options;
    options.mpe = true;
    Form.reset();
    Forget();
    Start(options);
    EXPECT_EQ(Sent(), MpeSettings(0x4F, 18));
    EXPECT_FALSE(Form->SpnCH->isEnabled());
    Forget();
    Key(Form->SpnVoice, Qt::Key_Up);
    EXPECT_EQ(Sent(), MpeSettings(0x50, 18));

    // The menu turns it off and on again.
    Start({});
    EXPECT_TRUE(Form->SpnCH->isEnabled());
    Forget();
    Choose("MPE");
    EXPECT_EQ(Sent(), MpeSettings(0x4F, 18));
    EXPECT_FALSE(Form->SpnCH->isEnabled());
    // Off closes the zone (no member channels) before the settings go to channel 1.
    Forget();
    Choose("MPE");
    Strings closed = {"B0 65 00", "B0 64 06", "B0 06 00"};
    const Strings single = Settings(0, 0x4F, 18);
    closed.insert(closed.end(), single.begin(), single.end());
    EXPECT_EQ(Sent(), closed);
    EXPECT_TRUE(Form->SpnCH->isEnabled());
}

// Each press takes its own member channel; moves play on every held press's channel.
TEST_F(OptionsMenuTest, MpeGivesEachHeldButtonItsOwnChannel) {
    StartOptions options;
    options.mpe = true;
    Start(options);
    Forget();
    Press(496, 200, Qt::LeftButton);
    EXPECT_EQ(Sent(), (Strings{"E1 00 40", "B1 0B 3F", "91 48 7F"}));
    Forget();
    Press(520, 200, Qt::RightButton);
    EXPECT_EQ(Sent(), (Strings{"E2 0C 43", "B2 0B 3F", "92 48 7F"}));
    Forget();
    MoveTo(496, 0);
    EXPECT_EQ(Sent(), (Strings{"E1 00 40", "B1 0B 7F", "E2 00 40", "B2 0B 7F"}));
    Forget();
    Release(496, 0, Qt::LeftButton);
    EXPECT_EQ(Sent(), (Strings{"81 48 00"}));
    EXPECT_NE(StatusText(), QString()); // the right button still plays
    Forget();
    Release(496, 0, Qt::RightButton);
    EXPECT_EQ(Sent(), (Strings{"82 48 00"}));
    EXPECT_EQ(StatusText(), QString());
    // Channel 1 was freed first, but 3 has waited longer still (never used).
    Forget();
    Press(496, 200);
    Release(496, 200);
    EXPECT_EQ(Sent(), (Strings{"E3 00 40", "B3 0B 3F", "93 48 7F", "83 48 00"}));
    // The velocity target gives the member channel's note-on the press's loudness.
    options.loudness = LoudnessTarget::Velocity;
    Start(options);
    Forget();
    Press(496, 200);
    EXPECT_EQ(Sent(), (Strings{"E1 00 40", "91 48 3F"}));
    Release(496, 200);
}

// Touch points glide independently, each on its channel, each with its own trail; the status
// line follows the newest. A 16th point ends the oldest note and takes its channel.
TEST_F(OptionsMenuTest, MpeTouchPointsGlideIndependently) {
    StartOptions options;
    options.mpe = true;
    Start(options);
    const QImage plain = Picture();
    Fingers fingers(*Form);
    Forget();
    fingers.Down(0, 496, 200);
    fingers.Down(1, 520, 200);
    EXPECT_EQ(Sent(),
              (Strings{"E1 00 40", "B1 0B 3F", "91 48 7F", "E2 0C 43", "B2 0B 3F", "92 48 7F"}));
    const QString newest = StatusText();
    EXPECT_NE(newest, QString());
    Forget();
    fingers.Move(0, 520, 0);
    EXPECT_EQ(Sent(), (Strings{"E1 0C 43", "B1 0B 7F"}));
    EXPECT_EQ(StatusText(), newest);
    Forget();
    fingers.Move(1, 496, 0);
    EXPECT_EQ(Sent(), (Strings{"E2 00 40", "B2 0B 7F"}));
    EXPECT_NE(StatusText(), newest);
    const QImage played = Picture();
    for (const QPoint at : {QPoint(496, 200), QPoint(520, 200), QPoint(520, 0)}) {
        EXPECT_NE(played.pixel(at), plain.pixel(at)) << at.x() << "," << at.y();
    }
    Forget();
    fingers.Up(0, 520, 0);
    EXPECT_EQ(Sent(), (Strings{"81 48 00"}));
    Forget();
    fingers.Up(1, 496, 0);
    EXPECT_EQ(Sent(), (Strings{"82 48 00"}));
    EXPECT_EQ(StatusText(), QString());

    // Channels 3-15, then 1 and 2 as freed; the 16th point steals the oldest note's channel 3.
    for (int id = 0; id < 15; ++id) {
        fingers.Down(id, 496, 200);
    }
    Forget();
    fingers.Down(15, 496, 200);
    EXPECT_EQ(Sent(), (Strings{"83 48 00", "E3 00 40", "B3 0B 3F", "93 48 7F"}));
    Forget();
    fingers.Up(0, 496, 200); // its note was ended
    EXPECT_EQ(Sent(), Strings{});
    // Focus loss ends every note held.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    SoundingNotes notes;
    for (const auto& sent : Service.Sent) {
        notes.Track(midi::ShortMessageView::FromPacked(sent.second));
    }
    EXPECT_TRUE(notes.Empty());
}

// Without MPE a touch plays as the mouse does.
TEST_F(OptionsMenuTest, WithoutMpeATouchPlaysAsTheMouse) {
    Start({});
    Fingers fingers(*Form);
    Forget();
    fingers.Down(0, 496, 200);
    fingers.Up(0, 496, 200);
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 0B 3F", "90 48 7F", "80 48 00"}));
}

// Also with a fixed bend range of 2, where glides strike their notes again on other keys and
// member channels.
TEST_F(OptionsMenuTest, MpeLeavesNoNoteHangingOverTouchesPressesAndSettingsChanges) {
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton};
    for (unsigned run = 0; run < 12; ++run) {
        const unsigned seed = run % 6 + 1;
        StartOptions options;
        options.mpe = true;
        options.bendRange = run < 6 ? 0 : 2;
        if (seed == 1) {
            Start(options);
        }
        SpinEdit* boxes[] = {Form->SpnNote, Form->SpnVoice, Form->SpnRange};
        SCOPED_TRACE("seed " + std::to_string(seed) + ", bend range " +
                     std::to_string(options.bendRange));
        std::mt19937 random(seed);
        const auto pick = [&random](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(random);
        };
        // The mouse also beyond the board; touches on it, where the window takes nothing else.
        const auto position = [&] { return QPoint(pick(1050) - 25, pick(450) - 25); };
        const auto onBoard = [&] { return QPoint(pick(992), pick(398)); };
        Fingers fingers(*Form);
        std::set<Qt::MouseButton> held;
        bool mpe = true;
        const auto releaseAll = [&] {
            while (!fingers.Held().empty()) {
                const QPoint at = position();
                fingers.Up(fingers.Held().begin()->first, at.x(), at.y());
            }
            for (const Qt::MouseButton button : held) {
                Release(500, 200, button);
            }
            held.clear();
        };
        for (int step = 0; step < 60; ++step) {
            const QPoint at = position();
            const int id = pick(18);
            switch (pick(9)) {
            case 0:
            case 1:
                if (mpe && fingers.Held().count(id) == 0) {
                    const QPoint on = onBoard();
                    fingers.Down(id, on.x(), on.y());
                }
                break;
            case 2:
                if (fingers.Held().count(id) != 0) {
                    fingers.Move(id, at.x(), at.y());
                }
                break;
            case 3:
                if (fingers.Held().count(id) != 0) {
                    fingers.Up(id, at.x(), at.y());
                }
                break;
            case 4: {
                const Qt::MouseButton button = buttons[pick(2)];
                if (held.insert(button).second) {
                    Press(at.x(), at.y(), button);
                }
                break;
            }
            case 5:
                MoveTo(at.x(), at.y());
                break;
            case 6:
                if (!held.empty()) {
                    Release(at.x(), at.y(), *held.begin());
                    held.erase(held.begin());
                }
                break;
            case 7:
                Key(boxes[pick(3)], pick(2) == 0 ? Qt::Key_Up : Qt::Key_Down);
                break;
            case 8:
                Choose("MPE");
                mpe = !mpe;
                // Touches now go to the mouse: the ones held are lifted.
                if (!mpe) {
                    while (!fingers.Held().empty()) {
                        fingers.Up(fingers.Held().begin()->first, at.x(), at.y());
                    }
                }
                break;
            }
        }
        releaseAll();
        SoundingNotes notes;
        for (const auto& sent : Service.Sent) {
            notes.Track(midi::ShortMessageView::FromPacked(sent.second));
        }
        EXPECT_TRUE(notes.Empty())
            << notes.Notes().front().channel << " " << notes.Notes().front().note;
        if (options.bendRange > 0) {
            // The glides struck notes again on many keys, not only on the base notes.
            std::set<int> keys;
            for (const auto& sent : Service.Sent) {
                const auto m = midi::ShortMessageView::FromPacked(sent.second);
                if (m.StartsNote()) {
                    keys.insert(m.data1);
                }
            }
            EXPECT_GE(keys.size(), 10u);
        }
        if (!mpe) {
            Choose("MPE");
        }
    }
}

} // namespace

} // namespace aerolyre
