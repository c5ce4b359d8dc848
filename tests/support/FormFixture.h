// A main window on the recording MIDI service, shown and active, with message boxes
// recorded instead of shown.
#pragma once

#include "FormMainU.h"
#include "support/MenuAction.h"
#include "support/RecordingMidiOutService.h"
#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/SpinEdit.h"
#include "ui/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace aerolyre {

class FormFixture : public ::testing::Test {
protected:
    struct Box {
        MessageBox::Kind kind;
        QString text;
    };

    void SetUp() override {
        MessageBox::SetPresenter([this](MessageBox::Kind kind, const QString& text) {
            Boxes.push_back({kind, text});
        });
        ConfigureService();
        Form = std::make_unique<TFormMain>(ServiceInUse(), Table);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    void TearDown() override {
        Form.reset();
        MessageBox::SetPresenter({});
    }

    /// Clicks Save Image with a fresh directory as the current one, and reads the one file it
    /// writes there into saved. Fails the test when it writes no file or more than one.
    void SaveImageInto(QImage& saved) {
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        QTest::mouseClick(Form->BtnBitmap, Qt::LeftButton);
        const QStringList files = QDir(work.path()).entryList(QDir::Files);
        QDir::setCurrent(previous);
        ASSERT_EQ(files.size(), 1);
        saved = QImage(work.filePath(files.first()));
    }

    /// Runs before the window is created.
    virtual void ConfigureService() {}
    virtual MidiOutService& ServiceInUse() { return Service; }

    static std::string Msg(int status, int data1, int data2) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X", status & 0xFF, data1 & 0xFF,
                      data2 & 0xFF);
        return text;
    }

    /// The settings sequence on channel c (0-15).
    static std::vector<std::string> Settings(int c, int program, int range) {
        return {Msg(0xB0 + c, 0x7B, 0), Msg(0xC0 + c, program, 0),  Msg(0xB0 + c, 0x65, 0),
                Msg(0xB0 + c, 0x64, 0), Msg(0xB0 + c, 0x06, range), Msg(0xE0 + c, 0, 0x40)};
    }

    static std::vector<std::string> Twice(const std::vector<std::string>& sequence) {
        std::vector<std::string> both = sequence;
        both.insert(both.end(), sequence.begin(), sequence.end());
        return both;
    }

    std::vector<std::string> Sent() const { return Service.AllHex(); }
    void Forget() { Service.ClearRecords(); }

    // The user's keyboard on a spin edit.
    static void Key(SpinEdit* box, Qt::Key key) {
        box->lineEdit()->setFocus();
        QTest::keyClick(box->lineEdit(), key);
    }
    static void Type(SpinEdit* box, const QString& keys) {
        box->lineEdit()->setFocus();
        QTest::keyClicks(box->lineEdit(), keys);
    }
    static void TypeOver(SpinEdit* box, const QString& keys) {
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), keys);
    }
    static void Append(SpinEdit* box, const QString& keys) {
        box->lineEdit()->setFocus();
        box->lineEdit()->end(false);
        QTest::keyClicks(box->lineEdit(), keys);
    }
    /// Sets a box as the user would: its whole text typed over and the focus moved on.
    void Enter(SpinEdit* box, int value) {
        TypeOver(box, QString::number(value));
        Form->EditVoice->setFocus();
    }

    // The user's mouse on the board, in board coordinates.
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(Form->ImgBoard, button, Qt::NoModifier, QPoint(x, y));
    }
    void MoveTo(int x, int y) { QTest::mouseMove(Form->ImgBoard, QPoint(x, y)); }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(Form->ImgBoard, button, Qt::NoModifier, QPoint(x, y));
    }

    QString StatusText() const { return Form->STBar->SimpleText(); }

    RecordingMidiOutService Service;
    /// The options without the program's checks: every file passes, no tuning ships.
    OptionTable Table;
    std::unique_ptr<TFormMain> Form;
    std::vector<Box> Boxes;
};

} // namespace aerolyre
