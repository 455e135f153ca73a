// The yardstick for Kelvaro's start-up: the least a Qt Widgets program does to
// put a window on the screen, with the splash window's name and size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString(49, u' ') + QStringLiteral("Kelvaro"));
    window.setFixedSize(501, 359);
    window.show();
    return QApplication::exec();
}
