#include "look.h"
#include "platformchoice.h"
#include "shell.h"
#include "sound/mediaplayer.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    // On a Wayland desktop with XWayland, the X11 platform, where the windows
    // keep their place and frame; a platform the user chose stays.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QByteArray platform =
        platformchoice::platformToRequest(QProcessEnvironment::systemEnvironment(), arguments);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);

    QApplication app(argc, argv);
    // The name of the installed desktop entry, for docks and task lists.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelvaro.Kelvaro"));
    look::applyApplicationLook(app);
    // Windows come and go (the splash closes before the menu opens); the
    // program ends only when the exit is confirmed.
    QApplication::setQuitOnLastWindowClosed(false);

    Shell shell;
    QObject::connect(&shell, &Shell::programEnded, &app, [] { QCoreApplication::exit(0); });
    shell.start();
    // Once the splash is on its way: the window icon, and the sound output,
    // which opens and decodes the sound files in the background.
    QTimer::singleShot(0, [] {
        look::applyWindowIcon();
        MediaPlayer::prepare();
    });
    return QApplication::exec();
}
