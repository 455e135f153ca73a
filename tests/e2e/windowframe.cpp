/*
 * Works out where the window manager has put a window's frame and title text, and can reserve a
 * strip of the screen for a test panel. Client geometry widened by the announced frame extents
 * gives the visible frame, from which the title bar is cut and screenshots are taken. The root
 * window is looked up through one connection kept for the run, while each Panel holds its own, on
 * which its window depends. Panel's constructor publishes its strip, then polls workArea() until
 * the window manager has answered or time runs out.
 */
#include "windowframe.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace desktop {

QMargins frameExtents(WindowId window) {
    // The property lists left, right, top, bottom.
    const QList<quint32> extents = cardinals(window, QStringLiteral("_NET_FRAME_EXTENTS"));
    if (extents.size() != 4)
        return {};
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 24, 5
    // becomes QMargins(1, 24, 2, 5).
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect visibleFrame(WindowId window) {
    return geometry(window).marginsAdded(frameExtents(window));
}

Span titleTextSpan(WindowId window) {
    const QRect client = geometry(window);
    const QRect frame = client.marginsAdded(frameExtents(window));
    const QRect bar(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
    if (bar.isEmpty())
        return {};
    const QImage shot = grabRect(bar);
    // Image columns become screen columns by adding bar.left(), which holds only if the grab
    // matches the bar pixel for pixel.
    if (shot.isNull() || shot.size() != bar.size())
        return {};

    // The bar's colour is that of its middle left; text is much darker.
    const int mid = bar.height() / 2;
    const int background = qGray(shot.pixel(4, mid));
    const auto darkColumn = [&](int x) {
        for (int y = 2; y < bar.height() - 2; ++y)
            if (qGray(shot.pixel(x, y)) < background - 90)
                return true;
        return false;
    };
    // Letters and the blanks between words stand closer than this.
    constexpr int kGap = 16;
    Span span;
    int lastDark = -1;
    // With dark columns at 50 to 60, 70 and 100, the step of 10 is bridged and the step of 30 ends
    // the run, giving bar.left() + 50 to bar.left() + 70, both inclusive.
    for (int x = 2; x < bar.width() - 2; ++x) {
        if (!darkColumn(x))
            continue;
        if (span.isEmpty()) {
            span.left = bar.left() + x;
        } else if (x - lastDark > kGap) {
            break;
        }
        span.right = bar.left() + x;
        lastDark = x;
    }
    return span;
}

void screenshotFrame(const QString &name, WindowId window) {
    screenshotRect(name, visibleFrame(window));
}

// A connection of the driver's own to the X server.
struct XConnection {
    XConnection() : c(xcb_connect(nullptr, nullptr)) {}
    // xcb_connect() returns an object even when it fails, and that too must be released here.
    ~XConnection() { xcb_disconnect(c); }
    bool ok() const { return !xcb_connection_has_error(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_atom_t atom(const char *name) const {
        const auto cookie = xcb_intern_atom(c, 0, std::strlen(name), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    xcb_connection_t *c;
};

namespace {

// The root window, read once through a connection kept for the run.
WindowId rootWindow() {
    static const XConnection x;
    return x.ok() ? x.root() : 0;
}

} // namespace

QRect workArea() {
    // x, y, width and height for each desktop; the first is the one in use.
    const QList<quint32> area = cardinals(rootWindow(), QStringLiteral("_NET_WORKAREA"));
    if (area.size() < 4)
        return screenGeometry();
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

Panel::Panel(bool atBottom, int thickness) : x_(std::make_unique<XConnection>()) {
    if (!x_->ok())
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x_->c)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    strip_ = QRect(0, atBottom ? height - thickness : 0, width, thickness);

    const xcb_window_t window = xcb_generate_id(x_->c);
    // A grey strip, as a panel is.
    const uint32_t values[] = {0x505050};
    xcb_create_window(x_->c, XCB_COPY_FROM_PARENT, window, screen->root, 0, strip_.y(), width,
                      thickness, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    const auto setAtoms = [&](const char *property, xcb_atom_t type, int format, const void *data,
                              int count) {
        xcb_change_property(x_->c, XCB_PROP_MODE_REPLACE, window, x_->atom(property), type, format,
                            count, data);
    };
    const xcb_atom_t dock = x_->atom("_NET_WM_WINDOW_TYPE_DOCK");
    setAtoms("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, &dock, 1);
    // left, right, top, bottom, then the start and end of each strip.
    std::array<uint32_t, 12> strut{};
    // Strip ends are inclusive, so a width of 1920 gives 0 to 1919; the starts keep their zero.
    if (atBottom) {
        strut[3] = uint32_t(thickness);
        strut[11] = uint32_t(width - 1);
    } else {
        strut[2] = uint32_t(thickness);
        strut[9] = uint32_t(width - 1);
    }
    setAtoms("_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL, 32, strut.data(), 12);
    setAtoms("_NET_WM_STRUT", XCB_ATOM_CARDINAL, 32, strut.data(), 4);
    const char name[] = "Kelvaro test panel";
    setAtoms("WM_NAME", XCB_ATOM_STRING, 8, name, int(sizeof name - 1));
    // Mapped only after the properties are set, so the window manager finds them when it first
    // handles the window.
    xcb_map_window(x_->c, window);
    // The wait below sends nothing on this connection, so the buffered requests must be pushed out
    // now.
    xcb_flush(x_->c);

    const QRect expected =
        QRect(0, 0, width, height - thickness).translated(0, atBottom ? 0 : thickness);
    QElapsedTimer waited;
    waited.start();
    // Only an exact match counts; after 5 s reserved_ stays false, which callers can check through
    // isReserved().
    while (!(reserved_ = workArea() == expected) && waited.elapsed() < 5000)
        QThread::msleep(20);
}

// Defined where XConnection is complete, as unique_ptr needs to delete it; closing the connection
// makes the server destroy the window.
Panel::~Panel() = default;

std::unique_ptr<Panel> Panel::fromEnvironment() {
    const QString wanted = qEnvironmentVariable("KELVARO_E2E_PANEL");
    const QStringList parts = wanted.split(u':');
    if (parts.size() != 2 ||
        (parts[0] != QLatin1String("bottom") && parts[0] != QLatin1String("top")))
        return nullptr;
    return std::make_unique<Panel>(parts[0] == QLatin1String("bottom"), parts[1].toInt());
}

} // namespace desktop
