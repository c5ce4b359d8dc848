#include "ui/MessageBox.h"

#include "ui/Mnemonics.h"

#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace aerolyre {

namespace {

const QString Title = QStringLiteral("Aerolyre");

// Each button gets a mnemonic, underlined only while Alt is held.
void GiveMnemonics(QMessageBox& box) {
    AssignMnemonics(box.buttons());
    UnderlineMnemonicsWithAlt(box);
}

MessageBox::Presenter& CurrentPresenter() {
    static MessageBox::Presenter presenter;
    return presenter;
}

MessageBox::Asker& CurrentAsker() {
    static MessageBox::Asker asker;
    return asker;
}

void ShowModal(MessageBox::Kind kind, const QString& text) {
    // No parent: QDialog centres a parentless box on the screen.
    QMessageBox box(kind == MessageBox::Kind::Plain ? QMessageBox::NoIcon : QMessageBox::Critical,
                    Title, text, QMessageBox::Ok);
    GiveMnemonics(box);
    box.exec();
}

// Below parent, or above it, where the screen has room: centred over it, the box would cover
// the middle of the board that it must leave free to play on.
void PlaceBeside(QWidget& box, const QWidget& parent) {
    const QScreen* screen = parent.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect frame = parent.frameGeometry();
    const QSize size = box.sizeHint();
    const int x = std::clamp(frame.center().x() - size.width() / 2, area.left(),
                             std::max(area.left(), area.right() + 1 - size.width()));
    if (frame.bottom() + 1 + size.height() <= area.bottom() + 1) {
        box.move(x, frame.bottom() + 1);
    } else if (frame.top() - size.height() >= area.top()) {
        box.move(x, frame.top() - size.height());
    }
}

void ShowModeless(const QString& text, QWidget* parent) {
    static QPointer<QMessageBox> shown;
    if (shown.isNull() || shown->parentWidget() != parent) {
        // A child, so that it never keeps the program running once the window has closed.
        shown = new QMessageBox(QMessageBox::Critical, Title, text, QMessageBox::Ok, parent);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setModal(false);
        shown->setWindowModality(Qt::NonModal);
        GiveMnemonics(*shown);
        if (parent != nullptr) {
            PlaceBeside(*shown, *parent);
        }
    } else {
        shown->setText(text);
    }
    shown->show();
}

void Present(MessageBox::Kind kind, const QString& text, QWidget* parent = nullptr) {
    const MessageBox::Presenter& presenter = CurrentPresenter();
    if (presenter) {
        presenter(kind, text);
    } else if (kind == MessageBox::Kind::Notice) {
        ShowModeless(text, parent);
    } else {
        ShowModal(kind, text);
    }
}

} // namespace

void MessageBox::Show(const QString& text) {
    Present(Kind::Plain, text);
}

void MessageBox::ShowError(const QString& text) {
    Present(Kind::Error, text);
}

void MessageBox::ShowNotice(const QString& text, QWidget* parent) {
    Present(Kind::Notice, text, parent);
}

MessageBox::Answer MessageBox::AskSaveDiscardCancel(const QString& text) {
    if (const Asker& asker = CurrentAsker()) {
        return asker(text);
    }
    QMessageBox box(QMessageBox::Warning, Title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    GiveMnemonics(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

void MessageBox::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

void MessageBox::SetAsker(Asker asker) {
    CurrentAsker() = std::move(asker);
}

} // namespace aerolyre
