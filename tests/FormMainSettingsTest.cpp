// The main window: start-up, layout, device list, the settings sequence and its corrections,
// errors in handlers, and shut-down.
#include "support/FormFixture.h"

#include "ui/OptionsButton.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWheelEvent>

#include <stdexcept>

namespace aerolyre {

namespace {

using Strings = std::vector<std::string>;

class FormMainSettingsTest : public FormFixture {};

TEST_F(FormMainSettingsTest, StartUpSendsTheSettingsForTheLayoutsValuesToTheDefaultPort) {
    // The next line dereferences the first entry, so the test must stop here if no device was
    // opened.
    ASSERT_EQ(Service.Devices.size(), 1u);
    const auto& [handle, device] = *Service.Devices.begin();
    EXPECT_EQ(device.id, MIDI_MAPPER);
    // In order: all notes off, the program, registered parameter 0 (pitch bend range) in two
    // messages, its value, and the bend centred. Voice 80 goes out as program 79 (4F), and range
    // 36 as 18 semitones (12 in hex) to either side. Settings(channel, program, half range) stands
    // for this sequence in the other tests.
    EXPECT_EQ(Service.Hex(handle),
              (Strings{"B0 7B 00", "C0 4F 00", "B0 65 00", "B0 64 00", "B0 06 12", "E0 00 40"}));
    EXPECT_EQ(Form->EditVoice->text(), "Ocarina");
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 0);
    EXPECT_EQ(Form->CmbMidiDevice->currentText(), "Default Midi Port");
    EXPECT_EQ(FormMain, Form.get());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(FormMainSettingsTest, TheLayoutHoldsEveryControlWithItsPlaceCaptionAndLimits) {
    EXPECT_EQ(Form->windowTitle(), "Aerolyre");
    EXPECT_EQ(Form->objectName(), "FormMain");
    EXPECT_EQ(Form->size(), QSize(994, 452));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The difference is summed over both axes, so 4 pixels leave room for rounding but not for a
    // window placed elsewhere.
    EXPECT_LE((Form->geometry().center() - screen.center()).manhattanLength(), 4);

    const struct {
        QWidget* control;
        QRect geometry;
        QString caption;
    } controls[] = {
        {Form->Label1, {8, 9, 28, 15}, "Note"},
        {Form->SpnNote, {42, 7, 41, 21}, "72"},
        {Form->Label2, {93, 9, 30, 15}, "Voice"},
        {Form->SpnVoice, {131, 7, 41, 21}, "80"},
        {Form->EditVoice, {178, 7, 125, 20}, "Ocarina"},
        {Form->ListBox1, {192, 24, 121, 97}, {}},
        {Form->Label3, {310, 9, 36, 15}, "Range"},
        {Form->SpnRange, {352, 7, 49, 21}, "36"},
        {Form->CBDraw, {413, 8, 61, 17}, "Draw"},
        {Form->BtnClear, {480, 6, 58, 22}, "Clear"},
        {Form->Label4, {548, 9, 44, 15}, "MidiOut"},
        {Form->CmbMidiDevice, {598, 8, 164, 18}, "Default Midi Port"},
        {Form->Label5, {769, 9, 17, 15}, "CH"},
        {Form->SpnCH, {790, 7, 41, 21}, "1"},
        {Form->BtnBitmap, {840, 6, 81, 25}, "Save Image"},
        {Form->ImgBoard, {2, 34, 992, 398}, {}},
        {Form->STBar, {0, 433, 994, 19}, {}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            // As wide as its text, which the fonts in use decide, and clear of its box.
            EXPECT_EQ(label->pos(), c.geometry.topLeft());
            EXPECT_EQ(label->height(), c.geometry.height());
            EXPECT_GE(label->width(), c.geometry.width());
            // right() is the last column inside the label, so a label that just touches its box
            // passes and one that overlaps it by a pixel fails. Every label in the table needs a
            // buddy for this line.
            EXPECT_LT(label->geometry().right(), label->buddy()->x());
        } else {
            EXPECT_EQ(c.control->geometry(), c.geometry);
        }
        // A control that matches none of the casts keeps a null string, which equals the empty
        // caption given for the list, the board and the status bar. The check box is covered by
        // QAbstractButton.
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            caption = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            caption = button->text();
        } else if (auto* box = qobject_cast<SpinEdit*>(c.control)) {
            caption = box->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
            caption = edit->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(c.control)) {
            caption = combo->currentText();
        }
        EXPECT_EQ(caption, c.caption);
    }

    const struct {
        SpinEdit* box;
        int minimum, maximum, step;
    } limits[] = {{Form->SpnNote, 21, 118, 1},
                  {Form->SpnVoice, 1, 128, 1},
                  {Form->SpnRange, 6, 72, 2},
                  {Form->SpnCH, 1, 16, 1}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.box->objectName().toStdString());
        EXPECT_EQ(l.box->minimum(), l.minimum);
        EXPECT_EQ(l.box->maximum(), l.maximum);
        EXPECT_EQ(l.box->singleStep(), l.step);
    }
    EXPECT_TRUE(Form->CBDraw->isChecked());
    EXPECT_TRUE(Form->EditVoice->isReadOnly());
    // The list stays hidden, but it holds the names that EditVoice shows, so it has to be filled
    // all the same.
    EXPECT_FALSE(Form->ListBox1->isVisible());
    EXPECT_FALSE(Form->CmbMidiDevice->isEditable());
    EXPECT_EQ(Form->STBar->SimpleText(), "");
}

TEST_F(FormMainSettingsTest, TabOrderFollowsTheLayout) {
    // Left to right, then the board.
    const QWidget* expected[] = {Form->SpnNote->lineEdit(),
                                 Form->SpnVoice->lineEdit(),
                                 Form->EditVoice,
                                 Form->SpnRange->lineEdit(),
                                 Form->CBDraw,
                                 Form->BtnClear,
                                 Form->CmbMidiDevice,
                                 Form->SpnCH->lineEdit(),
                                 Form->BtnBitmap,
                                 Form->BtnOptions,
                                 Form->ImgBoard};
    // A spin box takes the keyboard through its inner line edit, which is why the expected stops
    // name the line edit and not the SpinEdit.
    Form->SpnNote->lineEdit()->setFocus();
    for (std::size_t i = 1; i < std::size(expected); ++i) {
        // Each Tab goes to whichever widget has the focus at that moment, so one wrong stop
        // usually makes the later ones fail too. The first failure is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "tab stop " << i;
    }
}

TEST_F(FormMainSettingsTest, FontsHaveTheirPixelHeightsInTheNamedFontOrAStandIn) {
    const QStringList standIns{
        "Meiryo UI",  "ＭＳ Ｐゴシック",
        "MS PGothic", "IPAPGothic",
        "IPAGothic",  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    const struct {
        QWidget* control;
        int pixels;
    } fonts[] = {{Form.get(), 12},          {Form->Label1, 12},
                 {Form->Label5, 12},        {Form->CBDraw, 12},
                 {Form->BtnClear, 12},      {Form->BtnBitmap, 11},
                 {Form->CmbMidiDevice, 12}, {Form->SpnNote->lineEdit(), 12}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.control->objectName().toStdString());
        // QFontInfo tells which font was really matched, while QFont would only repeat the family
        // and size that were asked for.
        const QFontInfo info(f.control->font());
        EXPECT_EQ(info.pixelSize(), f.pixels);
        EXPECT_TRUE(standIns.contains(info.family())) << info.family().toStdString();
    }
}

// A step from 100 gives 101, which the handler sets back to 100. That change runs the handler
// again, so the settings go out twice. A step from 99 lands on 100, needs no correction and sends
// them once.
TEST_F(FormMainSettingsTest, CorrectingTheNoteSendsTheSettingsTwiceAndStepsStayWithinBounds) {
    // Range 36: the note stays between 33 and 100.
    const struct {
        int from;
        Qt::Key key;
        const char* after;
        int sequences;
    } cases[] = {
        {100, Qt::Key_Up, "100", 2},
        {99, Qt::Key_Up, "100", 1},
        {33, Qt::Key_Down, "33", 2},
        {34, Qt::Key_Down, "33", 1},
    };
    for (const auto& c : cases) {
        Form->SpnNote->setValue(c.from);
        // Setting the start value runs the handler as well, so its messages are dropped before the
        // key under test.
        Forget();
        Key(Form->SpnNote, c.key);
        EXPECT_EQ(Form->SpnNote->text(), c.after) << "from " << c.from;
        EXPECT_EQ(Sent(), c.sequences == 2 ? Twice(Settings(0, 0x4F, 18)) : Settings(0, 0x4F, 18))
            << "from " << c.from;
    }
}

TEST_F(FormMainSettingsTest, WideningTheRangeMovesTheNoteDownAndSendsTheNestedSettingsFirst) {
    Form->SpnRange->setValue(70);
    // At range 70 the highest note is 118 - 35 = 83, so this value stands uncorrected. One step to
    // range 72 lowers the limit to 118 - 36 = 82 and forces the note down.
    Form->SpnNote->setValue(83);
    ASSERT_EQ(Form->SpnNote->text(), "83");
    Forget();
    // The nested run reads the range box already at 72: both sequences carry range 36.
    Key(Form->SpnRange, Qt::Key_Up);
    EXPECT_EQ(Form->SpnRange->text(), "72");
    EXPECT_EQ(Form->SpnNote->text(), "82");
    EXPECT_EQ(Sent(), Twice(Settings(0, 0x4F, 36)));
}

TEST_F(FormMainSettingsTest, TheNoteIsKeptWithinTheBoxsLimitsAtTheNarrowestRange) {
    // 40 lies within the note's bounds both before and after the range shrinks to 6, so the cases
    // start from a note that nobody has corrected.
    Form->SpnNote->setValue(40);
    Enter(Form->SpnRange, 6);
    // Below the box's own limits the note waits until the box loses the focus.
    const struct {
        const char* typed;
        bool waits;
        const char* after;
    } cases[] = {{"1", true, "21"},
                 {"19", true, "21"},
                 {"20", true, "21"},
                 {"21", false, "21"},
                 {"116", false, "115"}};
    // At range 6 the upper bound is 118 - 3 = 115, so 116 is corrected at once. 21 is the box's
    // own minimum and is accepted as typed, while 1, 19 and 20 lie below it and wait.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        Forget();
        Form->SpnNote->lineEdit()->setFocus();
        Form->SpnNote->lineEdit()->selectAll();
        Form->SpnNote->lineEdit()->insert(QString::fromLatin1(c.typed));
        if (c.waits) {
            EXPECT_EQ(Form->SpnNote->text(), c.typed);
            EXPECT_TRUE(Sent().empty());
            Form->EditVoice->setFocus();
        }
        EXPECT_EQ(Form->SpnNote->text(), c.after);
        ASSERT_FALSE(Sent().empty());
        EXPECT_EQ(Sent().back(), "E0 00 40");
        // The fifth message carries half the range, 6 / 2 = 3. This and the last message are the
        // same whether the settings went out once or twice, so the check does not depend on the
        // number of corrections.
        EXPECT_EQ(Sent()[4], "B0 06 03");
    }
}

TEST_F(FormMainSettingsTest, AnOddRangeGivesTheHalfOfTheEvenValueBelowIt) {
    const struct {
        const char* action;
        int range;
        const char* text;
    } cases[] = {{"type 7", 3, "7"},
                 {"step", 4, "9"},
                 {"step", 5, "11"},
                 {"type 71", 35, "71"},
                 {"step", 36, "72"}};
    // The cases build on each other and must keep their order: 7 steps by 2 to 9 and then 11,
    // while 71 would step to 73 and is held at the limit of 72. The halves are rounded down, as in
    // 7 / 2 = 3 and 71 / 2 = 35.
    for (const auto& c : cases) {
        Forget();
        const std::string action = c.action;
        if (action == "step") {
            Key(Form->SpnRange, Qt::Key_Up);
        } else {
            // Dropping the five characters of "type " leaves the number to enter.
            TypeOver(Form->SpnRange, QString::fromStdString(action.substr(5)));
        }
        EXPECT_EQ(Form->SpnRange->text(), c.text);
        ASSERT_FALSE(Sent().empty());
        // The half range is the last message but one, because the centred bend closes the
        // sequence.
        EXPECT_EQ(Sent()[Sent().size() - 2], Msg(0xB0, 0x06, c.range)) << c.action;
    }
}

TEST_F(FormMainSettingsTest, AnEmptyBoxCountsAsItsMinimum) {
    Forget();
    TypeOver(Form->SpnVoice, "");
    QTest::keyClick(Form->SpnVoice->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(Form->SpnVoice->text(), "");
    // The minimum voice is 1, which goes out as program 0 and shows the first name in the list.
    EXPECT_EQ(Sent(), Settings(0, 0, 18));
    EXPECT_EQ(Form->EditVoice->text(), "Acoustic Piano");

    // Losing the focus, the box shows the minimum it reads as, and sends nothing again.
    Forget();
    Form->SpnCH->lineEdit()->setFocus();
    EXPECT_EQ(Form->SpnVoice->text(), "1");
    EXPECT_TRUE(Sent().empty());
}

// A text that reads as the minimum without being it is shown as the minimum once the box
// loses the focus; the handler has already run for the minimum while it was typed, so
// nothing is sent again.
TEST_F(FormMainSettingsTest, ABoxShowsTheValueInEffectOnceItLosesTheFocus) {
    // 99999999999 does not fit in a 32-bit int and "128-5.3" is not a number, so both read as the
    // box's minimum instead of being held to the maximum or cut to 128.
    const struct {
        const char* box;
        const char* typed;
        const char* shown;
        Strings whileTyped;
    } cases[] = {
        {"SpnVoice", "99999999999", "1", Settings(0, 0x00, 18)},
        {"SpnRange", "99999999999", "6", Settings(0, 0x4F, 3)},
        {"SpnCH", "99999999999", "1", Settings(0, 0x4F, 18)},
        {"SpnVoice", "128-5.3", "1", Settings(0, 0x00, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = Form->findChild<SpinEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        const int before = box->value();
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        // Emptying the box already makes it read as its minimum. The text set below reads as the
        // same value and still runs the handler once, so the handler follows changes of the text
        // and not only of the number.
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        Forget();
        box->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(Sent(), c.whileTyped);
        Forget();
        Form->EditVoice->setFocus();
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_TRUE(Sent().empty());
        // The later rows expect the voice and range at their usual values, so each case has to put
        // its box back.
        box->setValue(before);
    }
}

// Typed digit by digit, a note passes through numbers below the box's limits; the note
// correction waits for a number the box accepts, which it then keeps within the range's
// bounds as usual (range 36: 33 to 100).
TEST_F(FormMainSettingsTest, ANoteTypedDigitByDigitPlaysThatNote) {
    const struct {
        const char* typed;
        const char* shown;
        int notePlayed;
    } cases[] = {
        {"60", "60", 60}, {"72", "72", 72}, {"100", "100", 100}, {"25", "33", 33}, {"99", "99", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The first digit goes in by itself and replaces the old text, and the others are then
        // typed after it. For 100 the box passes through 1 and 10, both below its minimum of 21,
        // before it reaches a number it accepts.
        TypeOver(Form->SpnNote, QString::fromLatin1(c.typed).left(1));
        Forget();
        QTest::keyClicks(Form->SpnNote->lineEdit(), QString::fromLatin1(c.typed).mid(1));
        EXPECT_EQ(Form->SpnNote->text(), c.shown);
        Form->EditVoice->setFocus();
        EXPECT_EQ(Form->SpnNote->text(), c.shown);
        Forget();
        // Pressing the board shows which note the form really plays, which the text of the box
        // alone would not prove. The note-on is the third message of the press.
        Press(400, 200);
        Release(400, 200);
        ASSERT_GE(Sent().size(), 3u);
        EXPECT_EQ(Sent()[2], Msg(0x90, c.notePlayed, 0x7F));
    }

    // A first digit alone waits, and so does a number below the box's limits when the focus
    // stays; losing the focus corrects it to the lowest note the range allows.
    Form->SpnNote->setValue(60);
    Forget();
    TypeOver(Form->SpnNote, "6");
    EXPECT_EQ(Form->SpnNote->text(), "6");
    EXPECT_TRUE(Sent().empty());
    Form->EditVoice->setFocus();
    EXPECT_EQ(Form->SpnNote->text(), "33");
    // Two sequences go out because moving the note to 33 changes the box once more and so runs the
    // handler again.
    EXPECT_EQ(Sent(), Twice(Settings(0, 0x4F, 18)));
}

TEST_F(FormMainSettingsTest, TheNoteBoundsApplyAfterEveryKeystroke) {
    Forget();
    Form->SpnNote->lineEdit()->setFocus();
    Form->SpnNote->lineEdit()->selectAll();
    // An empty box counts as its minimum, 21, which is a number the box accepts. The correction to
    // 33 therefore comes at once, unlike for the 5 typed below.
    QTest::keyClick(Form->SpnNote->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(Form->SpnNote->text(), "33");
    EXPECT_EQ(Sent(), Twice(Settings(0, 0x4F, 18)));

    // A number below the box's own limits waits until the box loses the focus.
    Forget();
    TypeOver(Form->SpnNote, "5");
    EXPECT_EQ(Form->SpnNote->text(), "5");
    EXPECT_TRUE(Sent().empty());
    Form->EditVoice->setFocus();
    EXPECT_EQ(Form->SpnNote->text(), "33");
    EXPECT_EQ(Sent(), Twice(Settings(0, 0x4F, 18)));
}

TEST_F(FormMainSettingsTest, AChannelChangeGoesToTheNewChannelOnly) {
    Forget();
    Key(Form->SpnCH, Qt::Key_Up);
    // The channel is counted from 0 in the messages, so channel 2 in the box is 1 here. One
    // sequence is all that goes out, and channel 1 gets no message about the change.
    EXPECT_EQ(Sent(), Settings(1, 0x4F, 18));
}

TEST_F(FormMainSettingsTest, AValueTypedOutsideTheLimitsWaitsForTheBoxToBeCorrected) {
    const struct {
        const char* box;
        const char* typed;
        const char* corrected;
        Strings afterFocusLoss;
    } cases[] = {
        {"SpnCH", "17", "16", Settings(15, 0x4F, 18)},
        {"SpnCH", "0", "1", Settings(0, 0x4F, 18)},
        {"SpnVoice", "800", "128", Settings(0, 0x7F, 18)},
        {"SpnVoice", "-1", "1", Settings(0, 0x00, 18)},
        {"SpnRange", "360", "72", Settings(0, 0x4F, 36)},
        {"SpnRange", "-2", "6", Settings(0, 0x4F, 3)},
    };
    // The value is corrected to the nearest limit, and only then is it sent: 800 becomes 128,
    // program 7F, and 360 becomes 72, half range 36. A 0 in SpnCH returns to the 1 it had before
    // and still sends the settings, because nothing was sent for the 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = Form->findChild<SpinEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        const QString before = box->text();
        const QString voiceName = Form->EditVoice->text();
        box->lineEdit()->setFocus();
        box->lineEdit()->setText(QString::fromLatin1(c.typed));
        Forget();
        // Typing on while outside the limits sends nothing either.
        QTest::keyClick(box->lineEdit(), Qt::Key_0);
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Form->EditVoice->text(), voiceName);
        EXPECT_TRUE(Boxes.empty());

        Form->EditVoice->setFocus();
        EXPECT_EQ(box->text(), c.corrected);
        EXPECT_EQ(Sent(), c.afterFocusLoss);
        // Restoring the box keeps the next case's settings at channel 1, voice 80 and range 36
        // apart from the value it tests.
        box->setValue(before.toInt());
    }
}

TEST_F(FormMainSettingsTest, TypingIntoTheLimitsRunsTheHandlerAsUsual) {
    Forget();
    TypeOver(Form->SpnRange, "1");
    EXPECT_TRUE(Sent().empty());
    QTest::keyClick(Form->SpnRange->lineEdit(), Qt::Key_4);
    // 1 is below the minimum range of 6 and waits. The 4 makes it 14, which is accepted and goes
    // out as 14 / 2 = 7.
    EXPECT_EQ(Sent(), Settings(0, 0x4F, 7));
}

TEST_F(FormMainSettingsTest, DevicesAreListedAfterTheDefaultPortAlsoWhenTheirQueryFails) {
    Form.reset();
    // The explicit length of 8 keeps the zero byte and the text after it in the string. The list
    // must show only "Cut", the part before the zero.
    Service.DeviceNames = {"Synth A", "Port B", std::string("Cut\0here", 8)};
    Service.FailingCaps = {1};
    Form = std::make_unique<TFormMain>(Service, Table);
    ASSERT_EQ(Form->CmbMidiDevice->count(), 4);
    EXPECT_EQ(Form->CmbMidiDevice->itemText(0), "Default Midi Port");
    EXPECT_EQ(Form->CmbMidiDevice->itemText(1), "Synth A");
    // The device whose query fails keeps a row with some text. Without it the rows below would
    // move up and no longer match their device numbers.
    EXPECT_FALSE(Form->CmbMidiDevice->itemText(2).isEmpty());
    EXPECT_EQ(Form->CmbMidiDevice->itemText(3), "Cut");
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 0);
}

TEST_F(FormMainSettingsTest, ChoosingADeviceReopensThePortAndSendsTheSettings) {
    Form.reset();
    Service.DeviceNames = {"Synth A", "Port B"};
    Form = std::make_unique<TFormMain>(Service, Table);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const HMIDIOUT first = Service.LastHandle();
    Forget();

    Form->CmbMidiDevice->setFocus();
    QTest::keyClick(Form->CmbMidiDevice, Qt::Key_Down);
    ASSERT_EQ(Form->CmbMidiDevice->currentIndex(), 1);
    const HMIDIOUT second = Service.LastHandle();
    ASSERT_NE(second, first);
    // Row 0 is the default port, so row 1 is device 0.
    EXPECT_EQ(Service.Devices.at(second).id, 0u);
    // The old port is reset and closed before the new one is opened, and the log is compared
    // whole, so an extra call or another order fails.
    EXPECT_EQ(Service.Log,
              (Strings{"reset " + std::to_string(first), "close " + std::to_string(first),
                       "open 0 " + std::to_string(second)}));
    EXPECT_EQ(Service.Hex(second), Settings(0, 0x4F, 18));

    // The wheel changes the device only while the list has the keyboard focus.
    const auto turnWheel = [this] {
        const QPoint at = Form->CmbMidiDevice->rect().center();
        QWheelEvent wheel(at, Form->CmbMidiDevice->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form->CmbMidiDevice, &wheel);
    };
    Form->EditVoice->setFocus();
    Forget();
    turnWheel();
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 1);
    EXPECT_TRUE(Service.Log.empty());
    Form->CmbMidiDevice->setFocus();
    turnWheel();
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 2);
    EXPECT_EQ(Service.Log.size(), 3u) << "reset, close, open";

    // Setting the index from code runs nothing.
    Forget();
    Form->CmbMidiDevice->setCurrentIndex(0);
    EXPECT_TRUE(Service.Log.empty());
}

TEST_F(FormMainSettingsTest, ADeviceThatFailsToOpenDropsTheMessagesWithoutAnError) {
    Form.reset();
    Service.DeviceNames = {"Synth A", "Port B"};
    Form = std::make_unique<TFormMain>(Service, Table);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Forget();
    // The failure is set after the window has opened its first port, so it only affects the change
    // of device.
    Service.FailOpen = MMSYSERR_ALLOCATED;
    Form->CmbMidiDevice->setFocus();
    QTest::keyClick(Form->CmbMidiDevice, Qt::Key_Down);
    EXPECT_EQ(Form->CmbMidiDevice->currentIndex(), 1);
    EXPECT_TRUE(Sent().empty());
    Key(Form->SpnVoice, Qt::Key_Up);
    EXPECT_TRUE(Sent().empty());
    // The name changes although no port is open, which shows that the handler runs to its end.
    // Program 50 at the end of this test is this voice, 81, reaching the next device that opens.
    EXPECT_EQ(Form->EditVoice->text(), "Lead 1 (square)");
    EXPECT_TRUE(Boxes.empty());

    // A later choice tries its device.
    Service.FailOpen = 0;
    Form->CmbMidiDevice->setFocus();
    QTest::keyClick(Form->CmbMidiDevice, Qt::Key_Down);
    EXPECT_EQ(Service.Devices.at(Service.LastHandle()).id, 1u);
    EXPECT_EQ(Service.Hex(Service.LastHandle()), Settings(0, 0x50, 18));
}

TEST_F(FormMainSettingsTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    // With the list empty, the lookup of voice 81 at index 80 throws, which is the index named in
    // the message.
    Form->ListBox1->clear();
    Forget();
    Key(Form->SpnVoice, Qt::Key_Up);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].kind, MessageBox::Kind::Error);
    EXPECT_EQ(Boxes[0].text, "List index out of bounds (80)");
    // The messages before the failing step stand; the voice name is not updated.
    EXPECT_EQ(Sent(), Settings(0, 0x50, 18));
    EXPECT_EQ(Form->EditVoice->text(), "Ocarina");

    // The list is filled again, but the box has stayed at 81, so the next step gives 82 and the
    // name at index 81.
    Form->ListBoxSetup();
    Key(Form->SpnVoice, Qt::Key_Up);
    EXPECT_EQ(Form->EditVoice->text(), "Lead 2 (sawtooth)");
    EXPECT_EQ(Boxes.size(), 1u);
}

// It fails at the first question about devices and otherwise records like its base, so the tests
// can still check that nothing was sent.
class ThrowingDeviceList : public RecordingMidiOutService {
public:
    std::uint32_t GetNumDevs() override { throw std::runtime_error("device list unavailable"); }
};

class FormCreateFailureTest : public FormFixture {
protected:
    MidiOutService& ServiceInUse() override { return Throwing; }
    ThrowingDeviceList Throwing;
};

TEST_F(FormCreateFailureTest, AnExceptionInFormCreateIsShownAndTheWindowStillOpens) {
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "device list unavailable");
    EXPECT_TRUE(Form->isVisible());
    // The voice names are all there although the device query threw, so the failure does not cost
    // the window its list.
    EXPECT_EQ(Form->ListBox1->count(), 128);
    EXPECT_TRUE(Throwing.Sent.empty());
    // The window still works: the port was never opened, so nothing goes out.
    Key(Form->SpnVoice, Qt::Key_Up);
    EXPECT_EQ(Form->EditVoice->text(), "Lead 1 (square)");
    EXPECT_TRUE(Throwing.Sent.empty());
    EXPECT_EQ(Boxes.size(), 1u);
}

class ThrowsOnEvent : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("escaped from an event"); }
};

TEST_F(FormMainSettingsTest, TheApplicationShowsAnExceptionEscapingAnyEventHandler) {
    ThrowsOnEvent receiver;
    QEvent event(QEvent::User);
    // sendEvent passes through the application object, which has to stop the exception there and
    // show it. The false result means the event counts as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "escaped from an event");
}

TEST_F(FormMainSettingsTest, ClosingTheWindowClosesThePort) {
    // The handle is read while the port is open, since the checks after the window is gone need
    // it.
    const HMIDIOUT handle = Service.LastHandle();
    Forget();
    Form->close();
    Form.reset();
    // Closing and then destroying the window must release the port just once. A second reset or
    // close would show as an extra line.
    EXPECT_EQ(Service.Log,
              (Strings{"reset " + std::to_string(handle), "close " + std::to_string(handle)}));
    EXPECT_FALSE(Service.Devices.at(handle).open);
    EXPECT_EQ(FormMain, nullptr);
}

TEST_F(FormMainSettingsTest, TheVoiceTableHoldsTheGeneralMidiNamesInOrder) {
    ASSERT_EQ(Form->ListBox1->count(), 128);
    const struct {
        int index;
        const char* name;
    } names[] = {{0, "Acoustic Piano"},
                 {10, "Music box"},
                 {19, "Church organ"},
                 {24, "Acoustic Guitar (nylon)"},
                 {43, "Double bass"},
                 {79, "Ocarina"},
                 {87, "Lead 8 (bass + lead)"},
                 {88, "Pad 1 (Fantasia)"},
                 {111, "Shanai"},
                 {127, "Gunshot"}};
    for (const auto& n : names) {
        EXPECT_EQ(Form->ListBox1->item(n.index)->text(), n.name);
    }
    // Steps of 17 from 1 try eight voices, the last of them 120, spread over the table. The box
    // counts from 1 and the list from 0, hence v - 1.
    for (int v = 1; v <= 128; v += 17) {
        Enter(Form->SpnVoice, v);
        EXPECT_EQ(Form->EditVoice->text(), Form->ListBox1->item(v - 1)->text());
    }
}

} // namespace

} // namespace aerolyre
