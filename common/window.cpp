#include "window.h"

#include "look.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace {

// The Motif window-manager hints, which X11 window managers read to decide
// which functions (move, resize, close...) a window offers the user.
enum : uint32_t {
    kHintsFunctions = 1,
    kHintsDecorations = 2,
    kFuncResize = 2,
    kFuncMove = 4,
    kFuncMinimize = 8,
    kFuncClose = 32,
    kDecorBorder = 2,
    kDecorResize = 4,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimize = 32,
};

void setMotifHints(QWidget *window, const WindowDesign &design) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char kAtomName[] = "_MOTIF_WM_HINTS";
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::strlen(kAtomName), kAtomName);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    free(reply);

    uint32_t functions = 0;
    uint32_t decorations = kDecorBorder | kDecorTitle;
    if (design.sizable) {
        functions |= kFuncResize;
        decorations |= kDecorResize;
    }
    if (design.movable)
        functions |= kFuncMove;
    if (design.controlBox) {
        functions |= kFuncClose;
        decorations |= kDecorMenu;
        if (design.minimizeButton) {
            functions |= kFuncMinimize;
            decorations |= kDecorMinimize;
        }
    }
    const std::array<uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, functions, decorations,
                                        0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), atom, atom, 32, hints.size(),
                        hints.data());
    xcb_flush(connection);
}

// Centres the window whenever it is shown. On X11 it also replaces the Motif
// hints that Qt writes when it creates the native window, which always allow
// moving: this runs after Qt has created the window and before it is mapped,
// so the window manager sees ours.
class WindowDesignFilter : public QObject {
public:
    WindowDesignFilter(const WindowDesign &design, QObject *parent)
        : QObject(parent), design_(design) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            centreOnScreen(window);
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                setMotifHints(window, design_);
        }
        return false;
    }

private:
    WindowDesign design_;
};

} // namespace

void centreOnScreen(QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect client(QPoint(0, 0), window->size());
    client.moveCenter(area.center());
    window->move(client.topLeft());
}

void applyWindowDesign(QWidget *window, const WindowDesign &design) {
    window->setWindowTitle(design.caption);
    Qt::WindowFlags flags = (window->windowFlags() & Qt::WindowType_Mask) |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.controlBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (design.minimizeButton)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    window->setWindowFlags(flags);
    if (design.sizable) {
        window->setMinimumSize(design.clientSize);
        window->resize(design.clientSize);
    } else {
        window->setFixedSize(design.clientSize);
    }
    if (design.background.isValid())
        look::setBackground(window, design.background);
    window->installEventFilter(new WindowDesignFilter(design, window));
    centreOnScreen(window);
}
