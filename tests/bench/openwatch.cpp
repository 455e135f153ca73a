// openwatch COMMAND RUNS [open]
//
// Opens a screen of a running Kelvaro from its main menu RUNS times with real
// clicks and measures, for each opening, the milliseconds from the click on
// the menu command to the screen's window being listed by the window manager
// and to its client area being drawn (showing more than one colour); each
// opening on stderr, and the medians as scripts/bench's figure lines
// "figure open-COMMAND-drawn 141.0 ms <=@startup-bare" (no later than the bare
// window's whole start-up) and "figure open-COMMAND-listed 95.2 ms -". The screen is left again
// through its back button each time; with "open" the last opening stays open. The clock starts just
// before the click is sent, with the pointer already over the command, so the
// figures include the click's own delivery. Where the menu commands and back
// buttons lie is measured on replicas built here off-screen (run it with
// QT_QPA_PLATFORM=offscreen). Exits 1, saying why, when a window does not come
// or go in time.
#include "desktop.h"
#include "figures.h"
#include "look.h"
#include "mainmenu.h"
#include "twips.h"
#include "windownames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using desktop::WindowId;

namespace {

struct Screen {
    const char *command;
    QString pattern; // of the screen's window name
    QRect backButton;
};

QList<Screen> screens() {
    return {
        {"tarb", kTableName, twipsRect(9480, 8760, 1335, 735)},
        {"aktbar", kQuizName, twipsRect(8640, 8040, 1575, 855)},
    };
}

int fail(const QString &why) {
    return bench::fail("openwatch", qPrintable(why));
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;

// The X server as the watch sees it, queried directly: spawning a tool for
// every look would blur the figures by its own start-up.
struct Watch {
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    xcb_atom_t netWmName = atom("_NET_WM_NAME");
    xcb_atom_t utf8 = atom("UTF8_STRING");

    ~Watch() { xcb_disconnect(x); }

    xcb_atom_t atom(const char *name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, strlen(name), name), nullptr), &free);
        return reply ? reply->atom : XCB_NONE;
    }

    // The managed window whose name matches `name`, or 0.
    xcb_window_t find(const QRegularExpression &name) {
        Reply<xcb_get_property_reply_t> list(
            xcb_get_property_reply(
                x, xcb_get_property(x, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr),
            &free);
        if (!list)
            return 0;
        const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / 4;
        for (int i = 0; i < count; ++i) {
            Reply<xcb_get_property_reply_t> title(
                xcb_get_property_reply(
                    x, xcb_get_property(x, 0, windows[i], netWmName, utf8, 0, 1024), nullptr),
                &free);
            if (title && name.match(QString::fromUtf8(static_cast<const char *>(
                                                          xcb_get_property_value(title.get())),
                                                      xcb_get_property_value_length(title.get())))
                             .hasMatch())
                return windows[i];
        }
        return 0;
    }

    // Whether the window's client area shows more than one colour.
    bool drawn(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr), &free);
        if (!geometry)
            return false;
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(x,
                                xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr),
            &free);
        if (!image)
            return false; // not viewable yet
        const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        for (int i = 1; i < count; ++i)
            if ((pixels[i] & 0xffffff) != (pixels[0] & 0xffffff))
                return true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 3)
        return fail(QStringLiteral("usage: openwatch COMMAND RUNS [open]"));
    const QString command = QString::fromLocal8Bit(argv[1]);
    const int runs = atoi(argv[2]);
    const bool leaveOpen = argc > 3 && QByteArray(argv[3]) == "open";
    const auto known = screens();
    const auto screen = std::find_if(known.begin(), known.end(),
                                     [&](const Screen &s) { return command == s.command; });
    if (screen == known.end())
        return fail(QStringLiteral("no screen %1").arg(command));

    const WindowId menu = desktop::waitForWindow(kMenuName, 20000);
    if (!menu)
        return fail(QStringLiteral("the main menu did not show"));
    look::applyApplicationLook(app);
    MainMenu replica;
    replica.show();
    const qreal scale = replica.devicePixelRatioF();
    QMenuBar *bar = replica.menuBar();
    auto *action = replica.findChild<QAction *>(QLatin1String(screen->command));
    const QPoint commandPoint = desktop::geometry(menu).topLeft() +
                                bar->mapTo(&replica, bar->actionGeometry(action).center()) * scale;

    Watch watch;
    const QRegularExpression title(screen->pattern);
    std::vector<double> listedMs, drawnMs;
    for (int run = 1; run <= runs; ++run) {
        desktop::run(QStringLiteral("xdotool"),
                     {"mousemove", "--sync", QString::number(commandPoint.x()),
                      QString::number(commandPoint.y())});
        QTest::qWait(300); // the menu bar settles under the pointer
        QElapsedTimer clock;
        clock.start();
        // Without --delay 0 xdotool waits 100 ms after the click before it ends.
        // The watch looks only once it has ended, so its start-up counts
        // against the program.
        desktop::run(QStringLiteral("xdotool"), {"click", "--delay", "0", "1"});
        xcb_window_t window = 0;
        double listed = -1;
        double drawn = -1;
        while (drawn < 0 && clock.elapsed() < 10000) {
            if (!window) {
                window = watch.find(title);
                if (window)
                    listed = clock.nsecsElapsed() / 1e6;
            } else if (watch.drawn(window)) {
                drawn = clock.nsecsElapsed() / 1e6;
            }
        }
        if (drawn < 0)
            return fail(QStringLiteral("screen %1 was not drawn").arg(command));
        listedMs.push_back(listed);
        drawnMs.push_back(drawn);
        fprintf(stderr, "openwatch: %s listed after %.1f ms, drawn after %.1f ms\n",
                screen->command, listed, drawn);
        if (leaveOpen && run == runs)
            break;
        const WindowId shown = desktop::waitForWindow(screen->pattern, 5000);
        QTest::qWait(300);
        desktop::click(desktop::geometry(shown).topLeft() + screen->backButton.center() * scale);
        if (!desktop::waitForWindowGone(shown, 5000))
            return fail(QStringLiteral("screen %1 did not close").arg(command));
    }
    const std::string name = std::string("open-") + screen->command;
    bench::figure((name + "-drawn").c_str(), bench::median(drawnMs), "ms", "<=@startup-bare");
    bench::figure((name + "-listed").c_str(), bench::median(listedMs), "ms", "-");
    return 0;
}
