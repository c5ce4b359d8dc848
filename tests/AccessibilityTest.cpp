// What screen readers and keyboard users get of the window, offscreen: the roles and names Qt's
// accessibility hands to AT-SPI, the board's description while a note sounds (at most ten
// changes a second), Tab through the row in reading order and Esc back to the board, the row
// at narrow widths (what does not fit goes behind More and comes back), labels shown whole,
// and mnemonics in the menus that do not show at rest.
#include "support/FormFixture.h"

#include "ui/AccessibleWindow.h"
#include "ui/Mnemonics.h"
#include "ui/OptionsButton.h"
#include "ui/OverflowRow.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <set>

namespace aerolyre {

namespace {

class AccessibilityTest : public FormFixture {
protected:
    static QAccessibleInterface* Of(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }

    /// The row's controls in reading order, as the window's layout places them.
    std::vector<QWidget*> Row() const {
        return {Form->SpnNote,   Form->SpnVoice,  Form->EditVoice,     Form->SpnRange,
                Form->CBDraw,    Form->BtnClear,  Form->CmbMidiDevice, Form->SpnCH,
                Form->BtnBitmap, Form->BtnOptions};
    }

    OverflowRow* Overflow() const { return Form->findChild<OverflowRow*>(); }

    QImage RowPixels() const { return Form->grab(QRect(0, 0, Form->width(), 34)).toImage(); }
};

TEST_F(AccessibilityTest, TheWindowIsAFrameAndEveryControlIsNamed) {
    ASSERT_NE(Of(Form.get()), nullptr);
    EXPECT_EQ(Of(Form.get())->role(), QAccessible::Window);
    EXPECT_EQ(Of(Form.get())->text(QAccessible::Name), "Aerolyre");
    const struct {
        QWidget* control;
        const char* name;
    } named[] = {{Form->SpnNote, "Note"},
                 {Form->SpnNote->lineEdit(), "Note"},
                 {Form->SpnVoice->lineEdit(), "Voice"},
                 {Form->EditVoice, "Voice name"},
                 {Form->SpnRange->lineEdit(), "Range"},
                 {Form->CBDraw, "Draw"},
                 {Form->BtnClear, "Clear"},
                 {Form->SpnCH->lineEdit(), "CH"},
                 {Form->BtnBitmap, "Save Image"},
                 {Form->BtnOptions, "Options"},
                 {Form->ImgBoard, "Board"}};
    for (const auto& [control, name] : named) {
        EXPECT_EQ(Of(control)->text(QAccessible::Name), name) << name;
    }
    // On Linux Qt names a combo box by its text, and by its label through a relation.
    const auto labels = Of(Form->CmbMidiDevice)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), "MidiOut");
    // The arrows of every spin edit say which box they step.
    for (SpinEdit* box : Form->findChildren<SpinEdit*>()) {
        const QString label = Of(box)->text(QAccessible::Name);
        QStringList parts;
        for (int i = 0; i < Of(box)->childCount(); ++i) {
            parts << Of(box)->child(i)->text(QAccessible::Name);
        }
        EXPECT_EQ(parts, QStringList({label, label + " up", label + " down"}))
            << label.toStdString();
    }
    EXPECT_EQ(Of(Form->ImgBoard)->role(), QAccessible::Canvas);
    EXPECT_EQ(Of(Form->ImgBoard)->text(QAccessible::Description), AccessibleWindow::BoardUsage);
}

TEST(AccessibleNote, IsReadWithItsOctaveCentsAndLoudness) {
    const struct {
        double pitch;
        int loudness;
        const char* text;
    } cases[] = {{72.0, 64, "C5 +0 cents, loudness 64"},
                 {87.39, 127, "D#6 +39 cents, loudness 127"},
                 {86.6, 0, "D#6 -40 cents, loudness 0"},
                 {71.5, 1, "C5 -50 cents, loudness 1"},
                 {59.994, 100, "C4 -1 cents, loudness 100"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AccessibleWindow::NoteText(c.pitch, c.loudness), c.text) << c.pitch;
    }
}

TEST_F(AccessibilityTest, TheBoardNamesTheHeldNoteAtMostTenTimesASecond) {
    QAccessibleInterface* board = Of(Form->ImgBoard);
    Press(496, 199);
    const QString first = board->text(QAccessible::Description);
    EXPECT_TRUE(first.endsWith(", loudness 64")) << first.toStdString();
    // Moves within the tenth of a second wait; the newest is read once it is over.
    MoveTo(600, 0);
    MoveTo(700, 0);
    EXPECT_EQ(board->text(QAccessible::Description), first);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return board->text(QAccessible::Description).endsWith(", loudness 127"); }, 1000));
    EXPECT_TRUE(StatusText().startsWith("Note="));
    Release(700, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return board->text(QAccessible::Description) == AccessibleWindow::BoardUsage; },
        1000));
}

TEST_F(AccessibilityTest, TabGoesAlongTheRowToTheBoardAndEscReturnsToIt) {
    std::vector<QWidget*> order = Row();
    order.push_back(Form->ImgBoard);
    Form->SpnNote->setFocus();
    for (std::size_t i = 0; i < order.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << i;
        // A spin edit's focus is in its text.
        EXPECT_TRUE(focused == order[i] || order[i]->isAncestorOf(focused))
            << i << ": " << focused->metaObject()->className();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    Form->SpnCH->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), Form->ImgBoard);
    // A click on the board plays and leaves the focus where it was.
    Form->SpnVoice->setFocus();
    Press(496, 199);
    Release(496, 199);
    EXPECT_EQ(QApplication::focusWidget(), Form->SpnVoice->lineEdit());
}

TEST_F(AccessibilityTest, AtEveryWidthEachControlIsWholeInTheRowOrBehindMore) {
    // The board shows no focus, so that a blinking cursor makes no difference.
    Form->ImgBoard->setFocus();
    const QImage atStart = RowPixels();
    const std::vector<QRect> places = [this] {
        std::vector<QRect> geometry;
        for (QWidget* control : Row()) {
            geometry.push_back(control->geometry());
        }
        return geometry;
    }();
    QToolButton* more = Overflow()->MoreButton();
    EXPECT_TRUE(more->isHidden());
    for (const int width : {400, 401, 560, 900, 986, 987, 994}) {
        Form->resize(width, Form->height());
        const std::vector<QWidget*> row = Row();
        const int inRow =
            static_cast<int>(std::count_if(row.begin(), row.end(), [this](QWidget* c) {
                return c->parentWidget() == Form.get();
            }));
        for (std::size_t i = 0; i < Row().size(); ++i) {
            QWidget* control = Row()[i];
            if (control->parentWidget() == Form.get()) {
                // In reading order: what is in the row comes before what is not.
                EXPECT_LT(static_cast<int>(i), inRow) << width;
                EXPECT_EQ(control->geometry(), places[i]) << width;
                EXPECT_TRUE(control->isVisible()) << width;
                const int right = more->isHidden() ? width : more->x();
                EXPECT_LE(control->geometry().right(), right - 1) << width << " " << i;
            } else {
                EXPECT_EQ(control->parentWidget(), Overflow()->Shelf()) << width;
                EXPECT_GE(static_cast<int>(i), inRow) << width;
            }
        }
        EXPECT_EQ(more->isHidden(), inRow == static_cast<int>(Row().size())) << width;
        EXPECT_EQ(Form->ImgBoard->pos(), QPoint(2, 34)) << width;
    }
    // Opened, the shelf shows the rest whole, and its controls still work.
    Form->resize(400, Form->height());
    EXPECT_FALSE(more->isHidden());
    EXPECT_LE(more->geometry().right(), 399);
    Overflow()->OpenShelf();
    ASSERT_TRUE(Overflow()->Shelf()->isVisible());
    for (QWidget* control : Row()) {
        if (control->parentWidget() == Overflow()->Shelf()) {
            EXPECT_TRUE(control->isVisible());
            EXPECT_TRUE(Overflow()->Shelf()->rect().contains(control->geometry()));
        }
    }
    Forget();
    QTest::keyClick(Form->SpnCH->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(Form->SpnCH->value(), 2);
    EXPECT_EQ(Sent(), Settings(1, 79, 18));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Overflow()->Shelf()->isVisible());
    // Back at the start size, not a pixel of the row differs.
    Form->SpnCH->setValue(1);
    Form->resize(994, Form->height());
    EXPECT_TRUE(more->isHidden());
    Form->ImgBoard->setFocus();
    EXPECT_EQ(RowPixels(), atStart);
}

TEST_F(AccessibilityTest, EveryLabelAndButtonOfTheRowShowsItsWholeText) {
    for (QLabel* label : Form->findChildren<QLabel*>()) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
    }
    // A button's text within its frame; the check box's beside its mark.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(Form->BtnClear),
                                    static_cast<QAbstractButton*>(Form->BtnBitmap),
                                    static_cast<QAbstractButton*>(Form->BtnOptions)}) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - margin)
            << button->text().toStdString();
    }
    QStyleOptionButton box;
    box.initFrom(Form->CBDraw);
    const QRect text =
        Form->CBDraw->style()->subElementRect(QStyle::SE_CheckBoxContents, &box, Form->CBDraw);
    EXPECT_LE(Form->CBDraw->fontMetrics().horizontalAdvance(Form->CBDraw->text()), text.width());
}

// Every entry of every menu has a mnemonic of its own, unless each of its letters and digits is
// another entry's (the Root menu's sharps: C# D# F# G# A# among the naturals).
void CheckMnemonics(const QMenu& menu, const std::string& path) {
    std::set<QChar> taken;
    QStringList without;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (mnemonic.isEmpty()) {
            without << WithoutMnemonic(action->text());
        } else {
            const QChar key = QChar(mnemonic[0].key()).toLower();
            EXPECT_TRUE(taken.insert(key).second)
                << path << " > " << action->text().toStdString() << " repeats " << key.toLatin1();
        }
        if (action->menu() != nullptr) {
            CheckMnemonics(*action->menu(), path + " > " + action->text().toStdString());
        }
    }
    for (const QString& text : without) {
        for (const QChar c : text) {
            EXPECT_TRUE(!c.isLetterOrNumber() || taken.count(c.toLower()) > 0)
                << path << " > " << text.toStdString() << " could have " << c.toLatin1();
        }
    }
}

TEST_F(AccessibilityTest, EveryMenuEntryHasAMnemonicOfItsOwnThatShowsOnlyWithAlt) {
    CheckMnemonics(*Form->BtnOptions->Menu(), "Options");
    // At rest the entries read and look as without mnemonics.
    QMenu plain;
    QMenu marked;
    plain.addAction(QStringLiteral("Loudness"));
    plain.addMenu(QStringLiteral("Scale"));
    marked.addAction(QStringLiteral("&Loudness"));
    marked.addMenu(QStringLiteral("&Scale"));
    UnderlineMnemonicsWithAlt(marked);
    plain.adjustSize();
    marked.adjustSize();
    EXPECT_EQ(marked.grab().toImage(), plain.grab().toImage());
}

TEST(Mnemonics, EachTextGetsALetterOfItsOwn) {
    const struct {
        QStringList texts;
        QStringList marked;
    } cases[] = {
        {{"Note labels", "Scale", "Snap"}, {"&Note labels", "&Scale", "Sn&ap"}},
        // A word's first letter before the others; one already marked keeps it.
        {{"Snap", "Scale", "Round initial"}, {"&Snap", "S&cale", "&Round initial"}},
        {{"Save", "S&econd"}, {"&Save", "S&econd"}},
        // A written '&' is no mnemonic; digits serve too; nothing left leaves none.
        {{"R&&B", "B"}, {"&R&&B", "&B"}},
        {{"19 equal", "1"}, {"&19 equal", "1"}},
        {{"ab", "ba", "a"}, {"&ab", "&ba", "a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithMnemonics(c.texts), c.marked) << c.texts.join('|').toStdString();
    }
    EXPECT_EQ(WithoutMnemonic("S&nap"), "Snap");
    EXPECT_EQ(WithoutMnemonic("&R&&B"), "R&B");
    EXPECT_EQ(EscapeAmpersands("R&B"), "R&&B");
}

} // namespace

} // namespace aerolyre
