#include "platformchoice.h"

namespace platformchoice {

namespace {

bool isSet(const QProcessEnvironment &environment, const QString &name) {
    return !environment.value(name).isEmpty();
}

// Qt reads "-platform NAME", and "--platform NAME" the same way.
bool namesPlatform(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform") ||
            arguments[i] == QLatin1String("--platform"))
            return true;
    }
    return false;
}

} // namespace

QByteArray platformToRequest(const QProcessEnvironment &environment, const QStringList &arguments) {
    // An empty QT_QPA_PLATFORM is no choice: Qt ignores it too.
    if (isSet(environment, QStringLiteral("QT_QPA_PLATFORM")) || namesPlatform(arguments))
        return {};
    const bool wayland =
        isSet(environment, QStringLiteral("WAYLAND_DISPLAY")) ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    const bool x11 = isSet(environment, QStringLiteral("DISPLAY"));
    // Wayland stays behind X11, should XWayland refuse the connection.
    if (wayland && x11)
        return QByteArrayLiteral("xcb;wayland");
    return {};
}

} // namespace platformchoice
