// The yardstick for the start-up measure: the least a Qt 6 Widgets program does to show a
// window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(994, 452);
    window.show();
    return QApplication::exec();
}
