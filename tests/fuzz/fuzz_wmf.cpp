// libFuzzer's entry points for the metafile reader. Every input must come
// back as a picture or a refusal, never as a crash, a sanitizer report or a
// hang; an Ok picture is never null and a refusal never carries one.
#include "wmfreader.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)argc;
    // Text is drawn with the platform's fonts, which need a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    wmf::Limits limits;
    // Small pictures keep each run fast; every check is the same at any size.
    limits.maxSide = 256;
    limits.minSide = 16;
    const wmf::Rendering rendering =
        wmf::render(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), limits);
    if ((rendering.status == wmf::Status::Ok) == rendering.image.isNull())
        __builtin_trap();
    return 0;
}
