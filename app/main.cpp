#include "look.h"
#include "shell.h"
#include "sound/soundbank.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    look::applyApplicationLook(app);
    // Windows come and go (the splash closes before the menu opens); the
    // program ends only when the exit is confirmed.
    QApplication::setQuitOnLastWindowClosed(false);
    SoundBank::preloadApplicationSounds();

    Shell shell;
    QObject::connect(&shell, &Shell::programEnded, &app, [] { QCoreApplication::exit(0); });
    shell.start();
    return QApplication::exec();
}
