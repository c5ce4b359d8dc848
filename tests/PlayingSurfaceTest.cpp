// The playing surface: press, drag and release on the board, the trail dots, the status
// line, and that no note is left sounding.
#include "app/Random.h"
#include "midi/SoundingNotes.h"
#include "support/FormFixture.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPaintEvent>

#include <map>
#include <random>
#include <set>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

// Plays the board through the main window and compares the messages sent, the status line and the
// board's bitmap. Tests call Forget before the step they look at, so that Sent holds only what
// that step caused.
class PlayingSurfaceTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // The coordinates and bytes in these tests hold for this size only: x = 496 is the middle,
        // and so bend 0, just because the board is 992 wide.
        ASSERT_EQ(Form->ImgBoard->size(), QSize(992, 398));
    }

    QRgb Pixel(int x, int y) { return Form->ImgBoard->Bitmap().pixel(x, y); }
    // A deep copy, so that later drawing on the board does not change the picture it is compared
    // with.
    QImage Picture() { return Form->ImgBoard->Bitmap().copy(); }

    /// A press on the board as the window system delivers it, with its own timestamp, so
    /// that two in quick succession make a double click.
    void WindowPress(QPoint at, int timestamp) {
        // The event goes to the window, not to the board, so the position is turned into the
        // window's coordinates and Qt finds the widget under it.
        const QPoint local = Form->ImgBoard->mapTo(Form.get(), at);
        qt_handleMouseEvent(Form->windowHandle(), local, Form->mapToGlobal(local), Qt::LeftButton,
                            Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    }
    void WindowRelease(QPoint at, int timestamp) {
        const QPoint local = Form->ImgBoard->mapTo(Form.get(), at);
        // The first button argument is the state after the event, so it is NoButton here, while
        // the second names the button that came up.
        qt_handleMouseEvent(Form->windowHandle(), local, Form->mapToGlobal(local), Qt::NoButton,
                            Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, timestamp);
    }
};

TEST_F(PlayingSurfaceTest, APressSendsBendExpressionAndNoteOnAndWritesTheStatusLine) {
    Forget();
    Press(496, 199);
    // The bend and the expression go before the note-on, so the note starts at the right pitch and
    // loudness. The middle of the board is bend 8192, split into 7-bit halves 00 and 40; y = 199
    // is half the height, 63.5 of 127, rounded to 64 or 0x40.
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));
    EXPECT_EQ(StatusText(), "Note=C (72 0.00)  Vol=64");
}

TEST_F(PlayingSurfaceTest, MovesWhileHeldFollowTheWorkedExamples) {
    // Worked for x = 700: (700 - 496) / 496 * 8192 is 3369, plus 8192 gives 11561 = 90 * 128 + 41,
    // sent as 29 5A. With a range of 18 semitones that is 72 + 18 * 3369 / 8192 = 79.40, so G and
    // 0.40. At x = 992 the bend stops at 8191, a hair below 90, hence the -0.00.
    const struct {
        int x, y;
        const char* bend;
        const char* expression;
        const char* status;
    } examples[] = {
        {496, 199, "E0 00 40", "B0 0B 40", "Note=C (72 0.00)  Vol=64"},
        {700, 50, "E0 29 5A", "B0 0B 6F", "Note=G (79 0.40)  Vol=111"},
        {300, 300, "E0 5A 26", "B0 0B 1F", "Note=F (65 -0.11)  Vol=31"},
        {0, 398, "E0 00 00", "B0 0B 00", "Note=F#(54 0.00)  Vol=0"},
        {992, 0, "E0 7F 7F", "B0 0B 7F", "Note=F#(90 -0.00)  Vol=127"},
    };
    Press(10, 10);
    for (const auto& e : examples) {
        Forget();
        MoveTo(e.x, e.y);
        // Moves send no second note-on: the note of the press goes on and only its bend and
        // expression change.
        EXPECT_EQ(Sent(), (Strings{e.bend, e.expression})) << e.x << "," << e.y;
        EXPECT_EQ(StatusText(), e.status) << e.x << "," << e.y;
    }
    Forget();
    Release(992, 0);
    EXPECT_EQ(Sent(), (Strings{"80 48 00"}));
    EXPECT_EQ(StatusText(), "");
}

// A number still being typed in the Note box ("5" on the way to 55) plays nothing yet: the
// status line names the note that sounds, from the note in effect.
TEST_F(PlayingSurfaceTest, TheStatusLineFollowsTheNoteInEffectWhileAnotherIsTyped) {
    TypeOver(Form->SpnNote, QStringLiteral("5"));
    Forget();
    Press(496, 199);
    // The note-on still carries 0x48, which is 72; had the typed 5 been taken, it would read 90 05
    // 7F.
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F"}));
    EXPECT_EQ(StatusText(), "Note=C (72 0.00)  Vol=64");
    Release(496, 199);
}

// x = 620 gives bend 2048, a quarter of the way up, so 18 / 4 = 4.5 semitones above 72. The pitch
// 76.5 is as near to 76 as to 77, and the status line takes 77 with -0.50.
TEST_F(PlayingSurfaceTest, AHalfWayPitchNamesTheUpperSemitone) {
    Press(620, 199);
    EXPECT_EQ(StatusText(), "Note=F (77 -0.50)  Vol=64");
}

TEST_F(PlayingSurfaceTest, APressAtTheLeftEdgeHoldsWithoutPlaying) {
    // A text set by hand tells a status line left alone from one that was cleared.
    Form->STBar->SetSimpleText("before");
    const QImage before = Picture();
    Forget();
    Press(0, 199);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(StatusText(), "before");
    EXPECT_EQ(Picture(), before);

    MoveTo(100, 100);
    // Leaving the edge starts the bends and the drawing but sends no note-on. The bend is rounded
    // down, not towards zero: -6540.4 becomes -6541, and 8192 - 6541 = 1651 = 12 * 128 + 115, sent
    // as 73 0C.
    EXPECT_EQ(Sent(), (Strings{"E0 73 0C", "B0 0B 5F"}));
    EXPECT_NE(Picture(), before);
    Forget();
    Release(100, 100);
    // The release sends its note-off even though this press never sent a note-on.
    EXPECT_EQ(Sent(), (Strings{"80 48 00"}));
    EXPECT_EQ(StatusText(), "");
}

TEST_F(PlayingSurfaceTest, APressOneColumnInPlays) {
    Forget();
    Press(1, 199);
    // Only x = 0 is silent. One column in, the bend is 16.5 above the lowest, rounded down to 16,
    // which is 10 00.
    EXPECT_EQ(Sent(), (Strings{"E0 10 00", "B0 0B 40", "90 48 7F"}));
}

TEST_F(PlayingSurfaceTest, PositionsBeyondTheBoardAreClampedAndDrawOnlyOnIt) {
    // Bend and expression use the position held to 0..992 and 0..398, while a dot needs a pixel,
    // so x = 992 draws in the last column, 991. At the left edge and at the bottom edge, y = 398,
    // the messages go out but no dot is drawn.
    const struct {
        int x, y;
        const char* bend;
        const char* expression;
        QPoint dotAt; ///< (-1, -1): no dot
    } cases[] = {
        {2000, 100, "E0 7F 7F", "B0 0B 5F", {991, 100}},
        {992, 100, "E0 7F 7F", "B0 0B 5F", {991, 100}},
        {-50, 100, "E0 00 00", "B0 0B 5F", {-1, -1}},
        {500, -30, "E0 42 40", "B0 0B 7F", {500, 0}},
        {500, 0, "E0 42 40", "B0 0B 7F", {500, 0}},
        {500, 600, "E0 42 40", "B0 0B 00", {-1, -1}},
        {500, 398, "E0 42 40", "B0 0B 00", {-1, -1}},
    };
    Press(10, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Clearing removes the dot of the case before, so the comparison sees only this move. It
        // does not end the hold, as the move still sends.
        Form->BtnClear->click();
        const QImage before = Picture();
        Forget();
        MoveTo(c.x, c.y);
        EXPECT_EQ(Sent(), (Strings{c.bend, c.expression}));
        if (c.dotAt.x() < 0) {
            EXPECT_EQ(Picture(), before);
        } else {
            EXPECT_NE(Pixel(c.dotAt.x(), c.dotAt.y()), before.pixel(c.dotAt));
        }
    }
}

TEST_F(PlayingSurfaceTest, MovesWithNoButtonHeldDoNothing) {
    Press(300, 300);
    // A complete press and release comes first, so a hold that outlived its release would show in
    // the moves below.
    Release(300, 300);
    const QImage before = Picture();
    Forget();
    for (const QPoint p : {QPoint(10, 10), QPoint(500, 200), QPoint(991, 397)}) {
        MoveTo(p.x(), p.y());
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(Picture(), before);
}

TEST_F(PlayingSurfaceTest, WithDrawUntickedNoNumberIsDrawnAndNothingIsDrawn) {
    Press(700, 50);
    // Nothing was forgotten before this press, so the list may start with earlier messages; only
    // its last three belong to the press and are compared below.
    const Strings ticked = Sent();
    const QString tickedStatus = StatusText();
    Release(700, 50);

    Form->CBDraw->setChecked(false);
    Form->BtnClear->click();
    const QImage before = Picture();
    // A copy of the generator's state. Equality of two such generators compares their whole state,
    // so even one number drawn by the press would be noticed.
    const std::mt19937 generator = RandomGenerator();
    Forget();
    Press(700, 50);
    EXPECT_EQ(Sent(), Strings(ticked.end() - 3, ticked.end()));
    EXPECT_EQ(StatusText(), tickedStatus);
    EXPECT_TRUE(RandomGenerator() == generator);
    EXPECT_EQ(Picture(), before);
}

TEST_F(PlayingSurfaceTest, ADotIsAFilledDiscInTheNextRandomColour) {
    // The last point is one pixel from the right and bottom edges, so part of its dot falls off
    // the board; the others have room for the whole disc.
    for (const QPoint at : {QPoint(400, 200), QPoint(3, 3), QPoint(13, 380), QPoint(990, 396)}) {
        SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
        Form->BtnClear->click();
        const QImage before = Picture();
        // Predicting on a copy leaves the window's own generator where it was. The draws must
        // follow the order blue, green, red, or the colours would not match.
        std::mt19937 predicted = RandomGenerator();
        const int blue = RandomBelow(predicted, 256);
        const int green = RandomBelow(predicted, 170);
        const int red = RandomBelow(predicted, 256);
        const QRgb colour = qRgb(red, green, blue);

        Press(at.x(), at.y());
        Release(at.x(), at.y());
        const QImage after = Picture();
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const int dx = x - at.x();
                const int dy = y - at.y();
                // The disc is a 5 x 5 square without its four corners, 21 pixels: an offset of (2,
                // 1) gives 5 and is inside, (2, 2) gives 8 and is outside.
                const bool inDot = dx * dx + dy * dy <= 6;
                // Each dot pixel has exactly the one colour, with no blended edge, and every other
                // pixel is as before.
                ASSERT_EQ(after.pixel(x, y), inDot ? colour : before.pixel(x, y))
                    << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(PlayingSurfaceTest, DotColoursKeepTheirGreenAtOrBelow169) {
    Press(5, 5);
    for (int i = 0; i < 300; ++i) {
        // x runs from 3 to 982 and y from 3 to 392, so each dot lies wholly on the board and its
        // centre can be read back right after the move.
        const int x = 3 + (i * 7) % 980;
        const int y = 3 + (i * 13) % 390;
        MoveTo(x, y);
        EXPECT_LE(qGreen(Pixel(x, y)), 169);
    }
}

TEST_F(PlayingSurfaceTest, EveryButtonPlaysAndCapturesTheMouse) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(button);
        Forget();
        Press(300, 300, button);
        MoveTo(700, 50);
        // Far outside the board the drag still plays, held to the lower left corner: lowest bend
        // and expression 0. The release out there must reach the board as well, or the note would
        // hang.
        MoveTo(-100, 700);
        Release(-100, 700, button);
        EXPECT_EQ(Sent(), (Strings{"E0 5A 26", "B0 0B 1F", "90 48 7F", "E0 29 5A", "B0 0B 6F",
                                   "E0 00 00", "B0 0B 00", "80 48 00"}));
        EXPECT_EQ(StatusText(), "");
    }
}

TEST_F(PlayingSurfaceTest, ADoubleClickIsTwoPressesAndTwoReleases) {
    Forget();
    // The second press follows 20 ms after the first at the same spot, so Qt delivers it as a
    // double-click event instead of a press; it has to play a note all the same.
    WindowPress({496, 199}, 500000);
    WindowRelease({496, 199}, 500010);
    WindowPress({496, 199}, 500020);
    WindowRelease({496, 199}, 500030);
    EXPECT_EQ(Sent(), (Strings{"E0 00 40", "B0 0B 40", "90 48 7F", "80 48 00", "E0 00 40",
                               "B0 0B 40", "90 48 7F", "80 48 00"}));
}

TEST_F(PlayingSurfaceTest, LosingTheMouseBeforeTheReleaseEndsTheNote) {
    const struct {
        const char* how;
        std::function<void()> lose;
        std::function<void()> restore;
    } cases[] = {
        {"a modal dialog",
         [this] {
             auto* dialog = new QDialog(Form.get());
             // The name is how the restore step finds the dialog again to delete it.
             dialog->setObjectName("modal");
             dialog->setWindowModality(Qt::ApplicationModal);
             dialog->show();
         },
         [this] { delete Form->findChild<QDialog*>("modal"); }},
        {"another window",
         [this] {
             auto* other = new QWidget;
             other->setObjectName("other");
             other->show();
             other->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(other));
             other->deleteLater();
         },
         [] {}},
        {"a release it never saw",
         [this] {
             // A move that reports no button held is the only sign the board gets that the button
             // came up elsewhere.
             QMouseEvent move(QEvent::MouseMove, QPointF(500, 200),
                              Form->ImgBoard->mapToGlobal(QPointF(500, 200)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(Form->ImgBoard, &move);
         },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Press(496, 199);
        // Drops the messages of the press, so that exactly one note-off is left to see.
        Forget();
        c.lose();
        EXPECT_EQ(Sent(), (Strings{"80 48 00"}));
        EXPECT_EQ(StatusText(), "");
        c.restore();
        QCoreApplication::processEvents();
        Form->activateWindow();
        // The dialog and the other window take the activation away, so the main window must have
        // it back before the next case presses.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Forget();
        // The button's real release comes later and is not reported twice; moves play no more.
        MoveTo(600, 100);
        Release(600, 100);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(PlayingSurfaceTest, ASettingsChangeWhileHeldStopsPlayingUntilTheNextPress) {
    Press(496, 199);
    Forget();
    Key(Form->SpnVoice, Qt::Key_Up);
    // The voice goes from 0x4F to 0x50 and the settings are sent at once; from here on the held
    // button no longer plays.
    EXPECT_EQ(Sent(), Settings(0, 0x50, 18));
    Forget();
    MoveTo(700, 50);
    EXPECT_TRUE(Sent().empty());
    Release(700, 50);
    // Moves are ignored after the change, but the release still has to send its note-off, or the
    // note begun by the press would go on.
    EXPECT_EQ(Sent(), (Strings{"80 48 00"}));
}

TEST_F(PlayingSurfaceTest, AChannelChangeWhileANoteSoundsEndsItOnThePreviousChannel) {
    Press(496, 199);
    Forget();
    Key(Form->SpnCH, Qt::Key_Up);
    // All-notes-off goes to the old channel before the new settings. The release below sends its
    // note-off on the new channel, 81 48 00, which cannot end a note started on channel 0.
    Strings expected{"B0 7B 00"};
    for (const std::string& message : Settings(1, 0x4F, 18)) {
        expected.push_back(message);
    }
    EXPECT_EQ(Sent(), expected);
    Forget();
    Release(496, 199);
    EXPECT_EQ(Sent(), (Strings{"81 48 00"}));

    // With two buttons held and one released, the other's note still sounds.
    Press(496, 199);
    // Both buttons play the same note, so releasing one must not make the window think that
    // nothing sounds; the channel change still has to send B1 7B 00 first.
    Press(496, 199, Qt::RightButton);
    Release(496, 199, Qt::RightButton);
    Forget();
    Key(Form->SpnCH, Qt::Key_Up);
    EXPECT_EQ(Sent().front(), "B1 7B 00");
    Release(496, 199);

    // With no note sounding nothing extra is sent.
    Press(0, 199);
    Forget();
    Key(Form->SpnCH, Qt::Key_Up);
    EXPECT_EQ(Sent(), Settings(3, 0x4F, 18));
    Release(0, 199);
}

TEST_F(PlayingSurfaceTest, ADotRepaintsOnlyItsOwnPixels) {
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false lets the paint event go on to the board, which still draws as usual.
            return false;
        }
    } recorder;
    // Lets paints still due from showing the window finish before the recorder is installed; they
    // would cover far more than the dot.
    QTest::qWait(50);
    Form->ImgBoard->installEventFilter(&recorder);
    Press(400, 200);
    // Qt paints later from the event loop, so without this wait nothing would be recorded.
    QTest::qWait(50);
    Form->ImgBoard->removeEventFilter(&recorder);
    EXPECT_FALSE(recorder.painted.isEmpty());
    // The dot covers 398 to 402 across and 198 to 202 down; the 7 x 7 box allows one pixel more on
    // each side.
    EXPECT_TRUE(QRegion(QRect(397, 197, 7, 7)).contains(recorder.painted.boundingRect()))
        << "painted " << recorder.painted.boundingRect().x() << ","
        << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width()
        << "x" << recorder.painted.boundingRect().height();
}

// The notes that the messages sent leave sounding, whatever handle they went to.
std::vector<SoundingNotes::Note> NotesLeftSounding(const RecordingMidiOutService& service) {
    SoundingNotes notes;
    for (const auto& sent : service.Sent) {
        // Replays the whole history in order through the tracker: the first half of each pair, the
        // handle, is ignored, so a note begun on one handle may be ended on another.
        notes.Track(midi::ShortMessageView::FromPacked(sent.second));
    }
    return notes.Notes();
}

TEST_F(PlayingSurfaceTest, NoNoteHangsOverRandomPlayAndSettingsChanges) {
    SpinEdit* boxes[] = {Form->SpnNote, Form->SpnVoice, Form->SpnRange, Form->SpnCH};
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    // The same window serves all the seeds and nothing is forgotten between them, so each check
    // covers everything sent since the start of the test.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&random](int n) {
            // The standard does not fix how this distribution uses the generator, so a seed
            // repeats its steps with the same standard library but may give others elsewhere.
            return std::uniform_int_distribution<int>(0, n - 1)(random);
        };
        // From -50 to 1049 across and -50 to 449 down, so some positions fall outside the 992 x
        // 398 board on each side.
        const auto position = [&] { return QPoint(pick(1100) - 50, pick(500) - 50); };
        // Mirrors the buttons the user has down, which decides when silence may be demanded.
        std::set<Qt::MouseButton> held;
        QPoint last(500, 200);
        for (int step = 0; step < 80; ++step) {
            switch (pick(10)) {
            case 0:
            case 1: {
                const Qt::MouseButton button = buttons[pick(3)];
                // The insert fails for a button already down, so no button is pressed twice
                // without a release between, as with a real mouse.
                if (held.insert(button).second) {
                    last = position();
                    Press(last.x(), last.y(), button);
                }
                break;
            }
            case 2:
            case 3:
                last = position();
                MoveTo(last.x(), last.y());
                break;
            case 4:
                if (!held.empty()) {
                    const Qt::MouseButton button = *held.begin();
                    held.erase(held.begin());
                    Release(last.x(), last.y(), button);
                }
                break;
            case 5:
                Key(boxes[pick(4)], pick(2) == 0 ? Qt::Key_Up : Qt::Key_Down);
                break;
            case 6:
                // Gives -5 to 134, so negative numbers and ones above 127 are typed too. A number
                // may still be unfinished when a later step moves the focus or presses the board.
                TypeOver(boxes[pick(4)], QString::number(pick(140) - 5));
                break;
            case 7:
                boxes[pick(4)]->lineEdit()->setFocus();
                break;
            case 8: {
                // A dialog comes up and takes the releases.
                QDialog dialog(Form.get());
                dialog.setWindowModality(Qt::ApplicationModal);
                dialog.show();
                QCoreApplication::processEvents();
                // These releases go to the dialog and the board never sees them, so it must end
                // its notes by itself when the dialog comes up.
                for (const Qt::MouseButton button : held) {
                    QTest::mouseRelease(&dialog, button);
                }
                held.clear();
                dialog.hide();
                Form->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
                break;
            }
            case 9: {
                // The user switches to another window and releases the buttons there.
                QWidget other;
                other.show();
                other.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                for (const Qt::MouseButton button : held) {
                    QTest::mouseRelease(&other, button);
                }
                held.clear();
                other.hide();
                Form->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
                break;
            }
            }
            // Once the user holds no button, nothing may sound.
            if (held.empty()) {
                ASSERT_TRUE(NotesLeftSounding(Service).empty()) << "after step " << step;
            }
        }
        // Whatever the random steps left held is released first, so the last check can demand
        // silence.
        for (const Qt::MouseButton button : held) {
            Release(last.x(), last.y(), button);
        }
        // Takes the focus off the four number boxes, so a number left half typed is dealt with
        // before the last check.
        Form->EditVoice->setFocus();
        EXPECT_TRUE(NotesLeftSounding(Service).empty());
        // No message box may have come up during play; if one did, its text is printed with the
        // failure.
        EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0].text.toStdString());
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
}

} // namespace

} // namespace aerolyre
