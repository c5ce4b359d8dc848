/*
 * Hosts the real main form for the benchmarks and feeds it synthetic mouse and key events. Input
 * goes synchronously to the board widget, so the handlers have run when a call returns, while
 * posted work waits for ProcessPending. Event filters count paints on the board and status bar,
 * and error box texts collect in FErrors.
 */
#include "BenchWindow.h"

#include "ui/ImageBoard.h"
#include "ui/MessageBox.h"
#include "ui/StatusBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <stdexcept>

namespace aerolyre {

class BenchWindow::PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
    long Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Count;
        }
        // The base filter returns false, so the paint still reaches the widget; the counter only
        // observes.
        return QObject::eventFilter(watched, event);
    }
};

BenchWindow::BenchWindow(StartOptions options) {
    // Set before the form exists, so that an error box raised while it is built or shown is
    // recorded too.
    MessageBox::SetPresenter(
        [this](MessageBox::Kind, const QString& text) { FErrors.push_back(text); });
    FForm = std::make_unique<TFormMain>(FService, FTable, std::move(options));
    FBoardPaints = std::make_unique<PaintCounter>(FForm->ImgBoard);
    FStatusPaints = std::make_unique<PaintCounter>(FForm->STBar);
    FForm->show();
    if (!QTest::qWaitForWindowExposed(FForm.get())) {
        throw std::runtime_error("the main window was not shown");
    }
    ProcessPending();
}

BenchWindow::~BenchWindow() {
    // The form goes first, while the presenter, FErrors and the paint counters it may still reach
    // are alive.
    FForm.reset();
    MessageBox::SetPresenter({});
}

namespace {

void SendMouse(QWidget* board, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // Qt's held buttons describe the state after the event: a press includes its own button, a
    // release no longer does.
    QMouseEvent event(type, at, board->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(board, &event);
}

} // namespace

void BenchWindow::Press(QPoint at) {
    SendMouse(FForm->ImgBoard, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void BenchWindow::Move(QPoint at) {
    SendMouse(FForm->ImgBoard, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

void BenchWindow::Release(QPoint at) {
    SendMouse(FForm->ImgBoard, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void BenchWindow::Key(bool down, int scanCode, int qtKey) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier,
                    static_cast<quint32>(scanCode), 0, 0);
    QCoreApplication::sendEvent(FForm->ImgBoard, &event);
}

void BenchWindow::ProcessPending() {
    // The later passes pick up what handlers in the first one posted, such as a repaint requested
    // by a move.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

long BenchWindow::BoardPaints() const {
    return FBoardPaints->Count;
}

long BenchWindow::StatusPaints() const {
    return FStatusPaints->Count;
}

} // namespace aerolyre
