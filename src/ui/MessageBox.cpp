#include "ui/MessageBox.h"

#include <QMessageBox>

namespace aerolyre {

namespace {

MessageBox::Presenter& CurrentPresenter() {
    static MessageBox::Presenter presenter;
    return presenter;
}

void ShowModal(MessageBox::Kind kind, const QString& text) {
    // No parent: QDialog centres a parentless box on the screen.
    QMessageBox box(kind == MessageBox::Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral("Aerolyre"), text, QMessageBox::Ok);
    box.exec();
}

void Present(MessageBox::Kind kind, const QString& text) {
    const MessageBox::Presenter& presenter = CurrentPresenter();
    if (presenter) {
        presenter(kind, text);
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

void MessageBox::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

} // namespace aerolyre
