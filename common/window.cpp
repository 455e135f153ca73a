#include "window.h"

#include "look.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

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

xcb_connection_t *x11Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atoms the windows' design uses. They are the X server's for good, so they
// are interned once, all asked for before the first answer is awaited:
// one round trip, on the way to the first window (the splash).
struct DesignAtoms {
    xcb_atom_t motifHints = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t netName = XCB_ATOM_NONE;
};

const DesignAtoms &designAtoms(xcb_connection_t *connection) {
    static const DesignAtoms atoms = [connection] {
        const std::array names{"_MOTIF_WM_HINTS",          "_NET_REQUEST_FRAME_EXTENTS",
                               "_NET_FRAME_EXTENTS",       "_NET_SUPPORTED",
                               "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME"};
        std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
        for (size_t i = 0; i < names.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, std::strlen(names[i]), names[i]);
        std::array<xcb_atom_t, names.size()> interned{};
        for (size_t i = 0; i < names.size(); ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            interned[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
        }
        return DesignAtoms{interned[0], interned[1], interned[2],
                           interned[3], interned[4], interned[5]};
    }();
    return atoms;
}

void setMotifHints(xcb_connection_t *connection, xcb_window_t window, const WindowDesign &design) {
    const xcb_atom_t atom = designAtoms(connection).motifHints;
    if (atom == XCB_ATOM_NONE)
        return;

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
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, hints.size(),
                        hints.data());
    xcb_flush(connection);
}

// The frame the window manager last announced for one of our windows: the
// frame of a window not yet mapped is taken to be like it when the window
// manager does not say.
std::optional<QMargins> lastFrame;

// Whether the running window manager announces the hint in _NET_SUPPORTED, so
// that no time is spent waiting for one that will not answer: the answer to
// a request for the root window's property sent before.
bool supportedByWindowManager(xcb_connection_t *connection, xcb_get_property_cookie_t supported,
                              xcb_atom_t hint) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, supported, nullptr);
    if (!reply)
        return false;
    bool found = false;
    if (reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, hint) != atoms + count;
    }
    free(reply);
    return found;
}

// Asks the window manager which frame it will give the window once it is
// mapped (_NET_REQUEST_FRAME_EXTENTS), so that the window can be centred as a
// whole before it appears. The request goes out at once, with the question
// whether the window manager knows it at all (one that does not leaves the
// message unread); the answer is awaited by awaitFrameExtents. Nothing is
// sent without the atoms.
std::optional<xcb_get_property_cookie_t> sendFrameExtentsRequest(xcb_connection_t *connection,
                                                                 xcb_window_t window) {
    const DesignAtoms &atoms = designAtoms(connection);
    const xcb_atom_t request = atoms.requestFrameExtents;
    if (request == XCB_ATOM_NONE || atoms.frameExtents == XCB_ATOM_NONE ||
        atoms.supported == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_get_property_cookie_t supported =
        xcb_get_property(connection, 0, screen->root, atoms.supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_delete_property(connection, window, atoms.frameExtents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return supported;
}

// The window manager's answer to sendFrameExtentsRequest: nothing when it does
// not know the request or does not answer in time. In device pixels.
std::optional<QMargins> awaitFrameExtents(xcb_connection_t *connection, xcb_window_t window,
                                          xcb_get_property_cookie_t supported) {
    const DesignAtoms &atoms = designAtoms(connection);
    if (!supportedByWindowManager(connection, supported, atoms.requestFrameExtents))
        return std::nullopt;

    // The answer is a property on the window; waiting for it here, rather than
    // for its PropertyNotify in Qt's event loop, keeps the window unmapped
    // until it is known. A window manager answers within half a millisecond
    // or so, and every window (the splash first) waits on it before it is
    // mapped: look again every tenth of a millisecond or so for the first
    // few milliseconds (each look is one round trip to the X server), then
    // less and less often.
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseUs = 50;
    while (waited.elapsed() < 250) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 0, 4);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
        std::optional<QMargins> margins;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            margins = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
        }
        free(reply);
        if (margins)
            return margins;
        QThread::usleep(pauseUs);
        if (waited.elapsed() >= 5)
            pauseUs = std::min(2 * pauseUs, 2000UL);
    }
    return std::nullopt;
}

// Whether the running window manager is weston's: its check window
// (_NET_SUPPORTING_WM_CHECK) is named "Weston WM". Weston's does not announce
// _NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED; asked together with the check
// window, that list settles it for the window managers that do (metacity,
// say) without the further round trip for the check window's name.
bool isWestonWindowManager(xcb_connection_t *connection) {
    const DesignAtoms &atoms = designAtoms(connection);
    const xcb_atom_t check = atoms.supportingCheck;
    const xcb_atom_t netName = atoms.netName;
    if (check == XCB_ATOM_NONE || netName == XCB_ATOM_NONE)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_get_property_cookie_t checkCookie =
        xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1);
    if (atoms.supported != XCB_ATOM_NONE && atoms.requestFrameExtents != XCB_ATOM_NONE) {
        const xcb_get_property_cookie_t supported =
            xcb_get_property(connection, 0, screen->root, atoms.supported, XCB_ATOM_ATOM, 0, 4096);
        if (supportedByWindowManager(connection, supported, atoms.requestFrameExtents)) {
            xcb_discard_reply(connection, checkCookie.sequence);
            return false;
        }
    }
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, checkCookie, nullptr);
    xcb_window_t wm = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        wm = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    free(reply);
    if (wm == XCB_WINDOW_NONE)
        return false;
    reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, wm, netName, XCB_GET_PROPERTY_TYPE_ANY, 0, 16),
        nullptr);
    bool weston = false;
    if (reply && reply->format == 8) {
        const QByteArray name(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        weston = name == "Weston WM";
    }
    free(reply);
    return weston;
}

// Weston's X window manager (on a Wayland desktop run by weston, for the
// programs on its XWayland) frames every window that asks for a title bar with
// its own theme's: 6-pixel borders and a 27-pixel title bar. It announces that
// frame nowhere (no _NET_FRAME_EXTENTS, no _NET_REQUEST_FRAME_EXTENTS), and
// puts the frame's top-left corner, not the client area's, at the place the
// window asks for, whatever its gravity.
constexpr QMargins kWestonFrame(6, 27, 6, 6);

// The frame of a window manager that is known without asking it: weston's,
// in device-independent pixels; none for the others.
ExpectedFrame knownFrame(QWidget *window, xcb_connection_t *connection) {
    if (!connection)
        return {};
    // The window manager stays for the program's life.
    static const bool weston = isWestonWindowManager(connection);
    if (!weston)
        return {};
    const qreal ratio = window->devicePixelRatioF();
    const QMargins &m = kWestonFrame;
    return {QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio), qRound(m.right() / ratio),
                     qRound(m.bottom() / ratio)),
            FramePlacement::FrameAtPlaceAsked};
}

// The window's frame in device-independent pixels, as far as it is known
// before the window is mapped: none when there is no window manager to ask.
// `asked` is the question to the window manager sent already for this
// window, if any; otherwise it is asked now.
ExpectedFrame expectedFrame(QWidget *window, xcb_connection_t *connection,
                            std::optional<xcb_get_property_cookie_t> asked) {
    if (!connection)
        return {};
    if (const ExpectedFrame known = knownFrame(window, connection); !known.margins.isNull())
        return known;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (!asked)
        asked = sendFrameExtentsRequest(connection, id);
    if (asked) {
        if (const auto frame = awaitFrameExtents(connection, id, *asked))
            lastFrame = frame;
    }
    if (!lastFrame)
        return {};
    const qreal ratio = window->devicePixelRatioF();
    const QMargins &m = *lastFrame;
    return {QMargins(qRound(m.left() / ratio), qRound(m.top() / ratio), qRound(m.right() / ratio),
                     qRound(m.bottom() / ratio)),
            FramePlacement::ClientKeptInPlace};
}

// Centres the window whenever it is shown. On X11 it also replaces the Motif
// hints that Qt writes when it creates the native window, which always allow
// moving: this runs after Qt has created the window and again before it is
// mapped, so the window manager sees ours, and frames the window by them.
// The window manager is asked for the frame as soon as the native window
// exists, so that it answers while Qt prepares the window for showing.
class WindowDesignFilter : public QObject {
public:
    WindowDesignFilter(const WindowDesign &design, QObject *parent)
        : QObject(parent), design_(design) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WinIdChange) {
            // Not winId(): the native window is still being made.
            forgetQuestion();
            xcb_connection_t *connection = x11Connection();
            const auto id = static_cast<xcb_window_t>(window->internalWinId());
            if (connection && id != XCB_WINDOW_NONE &&
                knownFrame(window, connection).margins.isNull()) {
                setMotifHints(connection, id, design_);
                asked_ = sendFrameExtentsRequest(connection, id);
            }
        } else if (event->type() == QEvent::Show) {
            xcb_connection_t *connection = x11Connection();
            if (connection)
                setMotifHints(connection, static_cast<xcb_window_t>(window->winId()), design_);
            const ExpectedFrame frame =
                expectedFrame(window, connection, std::exchange(asked_, std::nullopt));
            centreOnScreen(window, frame.margins, frame.placement);
        }
        return false;
    }

    ~WindowDesignFilter() override { forgetQuestion(); }

private:
    // A question left unanswered (a window made and never shown) leaves its
    // answer to be thrown away by xcb.
    void forgetQuestion() {
        if (asked_) {
            if (xcb_connection_t *connection = x11Connection())
                xcb_discard_reply(connection, asked_->sequence);
        }
        asked_.reset();
    }

    WindowDesign design_;
    // The question about the frame sent when the native window was made, not
    // yet answered.
    std::optional<xcb_get_property_cookie_t> asked_;
};

bool startsWithRightToLeftLetter(const QString &text) {
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c.direction() == QChar::DirAL || c.direction() == QChar::DirR;
    }
    return false;
}

} // namespace

QString displayedTitle(const QString &caption) {
    if (!startsWithRightToLeftLetter(caption))
        return caption;
    return QChar(0x200E) + caption;
}

QPoint placeToAsk(const QRect &outer, const QMargins &frame, FramePlacement placement) {
    // The client area's place, where Qt asks the window manager to keep it
    // (static gravity) and to put the frame around it; the frame's own where
    // the window manager puts the frame there.
    if (placement == FramePlacement::FrameAtPlaceAsked)
        return outer.topLeft();
    return outer.topLeft() + QPoint(frame.left(), frame.top());
}

QRect placedFrame(QSize frame, const QRect &area, Qt::LayoutDirection direction) {
    QRect outer(QPoint(0, 0), frame);
    outer.moveCenter(area.center());
    if (frame.width() > area.width()) {
        if (direction == Qt::RightToLeft)
            outer.moveRight(area.right());
        else
            outer.moveLeft(area.left());
    }
    if (frame.height() > area.height())
        outer.moveTop(area.top());
    return outer;
}

void centreOnScreen(QWidget *window, const QMargins &frame, FramePlacement placement) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect outer = placedFrame(window->size().grownBy(frame), screen->availableGeometry(),
                                    window->layoutDirection());
    window->setGeometry(QRect(placeToAsk(outer, frame, placement), window->size()));
}

void applyWindowDesign(QWidget *window, const WindowDesign &design) {
    window->setWindowTitle(displayedTitle(design.caption));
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
    // Placed already before the native window is made, where the frame is
    // known without asking: weston's window manager forgets the place asked
    // for by a window that moves before it is first shown.
    const ExpectedFrame frame = knownFrame(window, x11Connection());
    centreOnScreen(window, frame.margins, frame.placement);
}
