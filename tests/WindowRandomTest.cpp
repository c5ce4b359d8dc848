// The window used through the window system's events: buttons held and released where the
// board cannot see it.
#include "FormMainU.h"
#include "platform/ImageBoard.h"
#include "platform/MessageBox.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "support/NoteTrackingMidiOutService.h"
#include "support/UserMouse.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::string Hex(std::uint32_t msg) {
    return RecordingMidiOutService::HexOf(msg);
}

/// A message box that a handler showed.
struct Box {
    MessageBox::Kind kind;
    QString text;
};

/// A check of the window that did not hold.
class Broken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QPoint Centre(QWidget* form, QWidget* control) {
    return control->mapTo(form, control->rect().center());
}

QToolButton* Arrow(SpinEdit* box, Qt::ArrowType type) {
    for (QToolButton* button : box->findChildren<QToolButton*>()) {
        if (button->arrowType() == type) {
            return button;
        }
    }
    throw Broken("spin edit without its arrow buttons");
}

// ---- A window on the note-tracking service, used through the window system ----

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            Boxes.push_back({kind, text});
        });
        Service.DeviceNames = {"Synth A", "Port B"};
        ConfigureService();
        Form = std::make_unique<TFormMain>(Service);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Activate();
        Mouse.Rest();
    }

    void TearDown() override {
        for (const Qt::MouseButton button : UserMouse::Buttons) {
            if (Mouse.Held() & button) {
                Mouse.Release(Window(), button, QPoint(0, 0));
            }
        }
        Form.reset();
        MessageBox::SetPresenter({});
    }

    /// Runs before the window is created.
    virtual void ConfigureService() {}

    QWindow* Window() const { return Form->windowHandle(); }
    void Activate() {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    /// A point of the board in the window's coordinates.
    QPoint OnBoard(int x, int y) const { return Form->ImgBoard->mapTo(Form.get(), QPoint(x, y)); }
    void Press(Qt::MouseButton button, QPoint board) {
        Mouse.Press(Window(), button, OnBoard(board.x(), board.y()));
    }
    void Move(QPoint board) { Mouse.Move(Window(), OnBoard(board.x(), board.y())); }
    void Release(Qt::MouseButton button, QPoint board) {
        Mouse.Release(Window(), button, OnBoard(board.x(), board.y()));
    }
    void Click(QWidget* control) {
        const QPoint at = Centre(Form.get(), control);
        Mouse.Press(Window(), Qt::LeftButton, at);
        Mouse.Release(Window(), Qt::LeftButton, at);
    }
    void Key(Qt::Key key) { QTest::keyClick(QGuiApplication::focusWindow(), key); }

    /// Chooses an item of the device box as a user does: opens the list and picks it.
    void ChooseDevice(int item) {
        Click(Form->CmbMidiDevice);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        Key(Qt::Key_Home);
        for (int i = 0; i < item; ++i) {
            Key(Qt::Key_Down);
        }
        Key(Qt::Key_Return);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_EQ(Form->CmbMidiDevice->currentIndex(), item);
    }

    void StepVoice(Qt::ArrowType direction) { Click(Arrow(Form->SpnVoice, direction)); }

    /// The settings sequence on channel 1 with range 18.
    static Strings Settings(int program) {
        char programChange[16];
        std::snprintf(programChange, sizeof programChange, "C0 %02X 00", program);
        return {"B0 7B 00", programChange, "B0 65 00", "B0 64 00", "B0 06 12", "E0 00 40"};
    }

    /// The messages accepted since the last call, each as "B0 7B 00".
    Strings Accepted() {
        Strings out;
        for (; FSeen < Service.Sent.size(); ++FSeen) {
            out.push_back(Hex(Service.Sent[FSeen].second));
        }
        return out;
    }

    NoteTrackingMidiOutService Service;
    std::unique_ptr<TFormMain> Form;
    UserMouse Mouse;
    std::vector<Box> Boxes;

private:
    std::size_t FSeen = 0;
};

// ---- Held buttons released where the board cannot see it ----

using HeldButtonsTest = WindowFixture;

TEST_F(HeldButtonsTest, AChordHeldAcrossAModalDialogEndsEachNoteOnItsRelease) {
    Press(Qt::RightButton, {300, 200});
    {
        QDialog dialog(Form.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QCoreApplication::processEvents();
    }
    Activate();
    Accepted();
    // The right button is still down: Qt starts no capture for the left one.
    Press(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"E0 42 40", "B0 0B 3F", "90 48 7F"}));
    Release(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"80 48 00"}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
    Release(Qt::RightButton, {500, 200});
    EXPECT_TRUE(Accepted().empty());
}

TEST_F(HeldButtonsTest, AButtonReleasedWhileTheDeviceListIsOpenEndsTheNote) {
    Click(Form->SpnCH->lineEdit());
    Key(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), Form->CmbMidiDevice);
    Press(Qt::LeftButton, {500, 200});
    Accepted();
    Key(Qt::Key_Space);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    Release(Qt::LeftButton, {500, 200});
    EXPECT_EQ(Accepted(), (Strings{"80 48 00"}));
    EXPECT_TRUE(Service.Sounding().empty());
    EXPECT_EQ(Form->STBar->SimpleText().toStdString(), "");
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
