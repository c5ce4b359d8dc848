// The spin edit: reading, setting, stepping, the focus correction and what typing accepts.
#include "ui/SpinEdit.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace aerolyre {

namespace {

// The box under test starts at 80 with limits 1 to 128, beside a plain line edit that can take the
// focus from it. Changes keeps the text at each run of the change handler and Shown the text of
// each message box, so the tests can check both order and count.
class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::SetPresenter(
            [this](MessageBox::Kind, const QString& text) { Shown.push_back(text); });
        auto* layout = new QVBoxLayout(&Window);
        Box = new SpinEdit(&Window);
        Other = new QLineEdit(&Window);
        layout->addWidget(Box);
        layout->addWidget(Other);
        Box->setMinimum(1);
        Box->setMaximum(128);
        Box->setSingleStep(1);
        Box->setValue(80);
        // Set after the first value, so that Changes starts empty.
        Box->OnChange = [this] { Changes.push_back(Box->text()); };
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Window.activateWindow();
        // Qt gives a widget the keyboard focus only in an active window, and the focus tests
        // depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Box->lineEdit()->setFocus();
    }

    // The presenter holds a pointer to this fixture, so it must be taken out before the fixture
    // goes.
    void TearDown() override { MessageBox::SetPresenter({}); }

    QLineEdit* Edit() const { return Box->lineEdit(); }

    QWidget Window;
    SpinEdit* Box = nullptr;
    QLineEdit* Other = nullptr;
    std::vector<QString> Changes;
    std::vector<QString> Shown;
};

// Reading applies no limits: 200, 0 and -3 come back as they are. Only a text that is no int gives
// the minimum, 1, and 99999999999 counts as such because it is above 2147483647.
TEST_F(SpinEditTest, ReadsTheIntegerItsTextHoldsAndTheMinimumForAnythingElse) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"72", 72},         {"+7", 7},
        {"-3", -3},         {"200", 200},
        {"0", 0},           {"", 1},
        {"-", 1},           {"+", 1},
        {"1.5", 1},         {"5-", 1},
        {"--5", 1},         {".", 1},
        {"99999999999", 1}, {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        Edit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Box->value(), c.value) << "text \"" << c.text << "\"";
    }
}

// The cases share one box and build on each other: 500 is cut to 128 and runs the handler, so 128
// after it changes nothing; -5 becomes 1, so 0 after it does not run the handler either.
TEST_F(SpinEditTest, SettingLimitsTheValueAndRunsTheChangeOnlyWhenTheTextChanges) {
    const struct {
        int set;
        const char* text;
        bool runs;
    } cases[] = {
        {90, "90", true}, {90, "90", false}, {500, "128", true}, {128, "128", false},
        {-5, "1", true},  {0, "1", false},   {64, "64", true},
    };
    for (const auto& c : cases) {
        Changes.clear();
        Box->setValue(c.set);
        EXPECT_EQ(Box->text(), QString::fromLatin1(c.text)) << "set " << c.set;
        EXPECT_EQ(Changes.size(), c.runs ? 1u : 0u) << "set " << c.set;
    }
}

// For a set made by code the exception reaches the caller and no message box appears. The new text
// stays, as nothing is rolled back.
TEST_F(SpinEditTest, TheChangeRunsBeforeTheSetReturnsAndItsExceptionLeavesTheSet) {
    bool ranInside = false;
    Box->OnChange = [&] {
        ranInside = true;
        throw std::runtime_error("from the change handler");
    };
    EXPECT_THROW(Box->setValue(5), std::runtime_error);
    EXPECT_TRUE(ranInside);
    EXPECT_EQ(Box->text(), "5");
    EXPECT_TRUE(Shown.empty());
}

TEST_F(SpinEditTest, TheChangeRunsAfterEveryChangeOfTheTextByTheUser) {
    Edit()->selectAll();
    QTest::keyClicks(Edit(), "12");
    // The first key replaces the selected 80 in one change, so the handler sees no empty text in
    // between.
    EXPECT_EQ(Changes, (std::vector<QString>{"1", "12"}));

    Changes.clear();
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(Changes, (std::vector<QString>{"1"}));

    Changes.clear();
    Edit()->selectAll();
    Edit()->cut();
    Edit()->paste();
    EXPECT_EQ(Changes, (std::vector<QString>{"", "1"}));
}

TEST_F(SpinEditTest, AnIntegerTypedOutsideTheLimitsIsKeptAndReadUnchanged) {
    // With the cursor at the end and nothing selected, the key makes 800 out of 80.
    Edit()->end(false);
    QTest::keyClicks(Edit(), "0");
    EXPECT_EQ(Box->text(), "800");
    EXPECT_EQ(Box->value(), 800);
    EXPECT_FALSE(Box->valueWithinLimits());
}

TEST_F(SpinEditTest, ArrowsAndUpDownKeysStepAndLimit) {
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "81");
    QTest::keyClick(Edit(), Qt::Key_Down);
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Box->text(), "79");
    EXPECT_EQ(Changes, (std::vector<QString>{"81", "80", "79"}));

    Box->setValue(128);
    Changes.clear();
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "128");
    EXPECT_TRUE(Changes.empty());

    // A typed value beyond the limits steps back into them.
    Edit()->setText("900");
    Changes.clear();
    // The step up from 900 is limited like a set value, so it lands on 128 and not on 901.
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "128");
    EXPECT_EQ(Changes, (std::vector<QString>{"128"}));

    const auto buttons = Box->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The direction of the arrow tells the buttons apart, whatever order the box made them in.
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
    Other->setFocus();
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(Box->text(), "127");
    EXPECT_TRUE(Edit()->hasFocus()) << "an arrow click focuses the box";
    QTest::mouseClick(up, Qt::LeftButton);
    // The first click goes from 127 to 128, and this second one has to stay there.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(Box->text(), "128");
}

// Steps are not rounded to even values: 69 goes to 71, and the 73 that would follow is cut to 72.
TEST_F(SpinEditTest, StepsOfTwoFromAnOddValueStopAtTheMaximum) {
    Box->setMinimum(6);
    Box->setMaximum(72);
    Box->setSingleStep(2);
    Box->setValue(69);
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "71");
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "72");
}

// Adding 1 to the largest int is undefined in C++, so a step must be limited without computing
// that sum in an int. The second half checks the same at the lower end.
TEST_F(SpinEditTest, SteppingFromTheLargestIntegerDoesNotOverflow) {
    Box->setMaximum(2147483647);
    Edit()->setText("2147483647");
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Box->text(), "2147483647");
    // Written as a subtraction because 2147483648 does not fit an int, so a plain minus before it
    // would give a wider type.
    Box->setMinimum(-2147483647 - 1);
    Edit()->setText("-2147483648");
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Box->text(), "-2147483648");
}

// A value outside the limits becomes the nearest limit and runs the handler. A text that is
// no integer, or one too large for an int, reads as the minimum: the box then shows the
// minimum, and the handler does not run, as the value in effect stays the same.
TEST_F(SpinEditTest, LosingTheFocusShowsTheValueInEffect) {
    // "+64" shows that a value within the limits keeps its text as typed. "-7" and "-99999999999"
    // both end at 1, but only the first is an int that gets corrected, so only it runs the
    // handler.
    const struct {
        const char* typed;
        const char* after;
        bool runs;
    } cases[] = {
        {"800", "128", true},    {"0", "1", true},
        {"-7", "1", true},       {"64", "64", false},
        {"+64", "+64", false},   {"", "1", false},
        {"-", "1", false},       {"99999999999", "1", false},
        {"128-5.3", "1", false}, {"-99999999999", "1", false},
    };
    for (const auto& c : cases) {
        Edit()->setFocus();
        Edit()->setText(QString::fromLatin1(c.typed));
        // Cleared between the typed text and the loss of focus, so that only the correction is
        // counted.
        Changes.clear();
        Other->setFocus();
        EXPECT_EQ(Box->text(), QString::fromLatin1(c.after)) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(Changes.size(), c.runs ? 1u : 0u) << "typed \"" << c.typed << "\"";
    }
}

// The edit loses the focus here too, but to another window and not to another field, so 800 must
// stay uncorrected.
TEST_F(SpinEditTest, SwitchingWindowsLeavesATypedValueAlone) {
    Edit()->setText("800");
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(Box->text(), "800");
}

// The filter judges single characters and not the number they form: "1+-." gets in although it
// reads as the minimum. Of the ten keys four are taken, each running the handler, and six are
// refused: a, the space, b, x, the comma and the dollar sign.
TEST_F(SpinEditTest, TypingRefusesAnythingButDigitsSignsAndTheDecimalSeparatorWithABeep) {
    QSignalSpy refused(Box, &SpinEdit::keyRefused);
    Edit()->clear();
    Changes.clear();
    QTest::keyClicks(Edit(), "a1 b+x-.,$");
    EXPECT_EQ(Box->text(), "1+-.");
    EXPECT_EQ(refused.count(), 6);
    EXPECT_EQ(Changes.size(), 4u);
}

// A paste is taken or refused as a whole: the 12 in "12a" is not kept, and the selected 5 stays.
TEST_F(SpinEditTest, APasteWithOtherCharactersIsRefused) {
    Edit()->setText("5");
    QApplication::clipboard()->setText("12a");
    Changes.clear();
    Edit()->selectAll();
    Edit()->paste();
    EXPECT_EQ(Box->text(), "5");
    EXPECT_TRUE(Changes.empty());
}

// Here the change comes from a key event, with no caller to catch the exception, so its text goes
// to a message box. The refused 3 stays in the box, which is why the next key makes 34.
TEST_F(SpinEditTest, AnExceptionFromAChangeTheUserMadeIsShownAndTheBoxGoesOn) {
    Box->OnChange = [this] {
        if (Box->text() == "3") {
            throw std::runtime_error("three is refused");
        }
        Changes.push_back(Box->text());
    };
    Edit()->selectAll();
    QTest::keyClicks(Edit(), "3");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], "three is refused");
    QTest::keyClicks(Edit(), "4");
    EXPECT_EQ(Box->text(), "34");
    EXPECT_EQ(Changes, (std::vector<QString>{"34"}));
}

} // namespace

} // namespace aerolyre
