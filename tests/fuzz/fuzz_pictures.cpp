// libFuzzer's entry points for the whole picture loader: the checks our own
// code makes on BMP, ICO, GIF and JPEG headers before Qt's readers decode,
// and the metafile reader behind them. Every input must come back as a
// picture or a refusal, never as a crash, a sanitizer report or a hang.
#include "pictureloader.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)argc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const pictureloader::Result result = pictureloader::decodePicture(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (result.ok() == result.image.isNull())
        __builtin_trap();
    return 0;
}
