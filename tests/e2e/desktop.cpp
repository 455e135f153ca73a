/*
 * Drives and inspects an X11 desktop for tests: windows, properties and pixels are read over a
 * single xcb connection, while pointer and keyboard input is sent by running xdotool as a child
 * process. A window is usually found by its name first, and its geometry then turns points on a
 * replica widget into screen points for the input functions. Pictures are composed from the pixels
 * of the windows themselves and queued for a writer thread that saves them as PNG. That queue is
 * shared by the screenshot functions, finishScreenshots, which waits for it to empty, and
 * TimedStretch, which holds it back.
 */
#include "desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtDebug>

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace desktop {

namespace {

// A temporary folder for this run alone, made before main() so that the
// driver, the program it starts and every tool write their temporary files
// there: two runs at once (one at each density, say) never share a file.
class RunFolder {
public:
    // QTemporaryDir fills in the XXXXXX with a unique ending. Child processes inherit TMPDIR,
    // which is why setting it here reaches the tools too; if the folder cannot be made, TMPDIR
    // stays as it was.
    RunFolder() : dir_(QDir::tempPath() + QStringLiteral("/kelvaro-e2e-XXXXXX")) {
        if (dir_.isValid())
            qputenv("TMPDIR", QFile::encodeName(dir_.path()));
    }

private:
    // Removes the folder and what is in it when the object is destroyed, which for runFolder is
    // after main() has returned.
    QTemporaryDir dir_;
};
const RunFolder runFolder;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// xcb allocates replies with malloc, so they have to be released with free and not with delete. A
// null reply may be passed in and simply gives an empty pointer.
template <typename T> Reply<T> own(T *reply) {
    return Reply<T>(reply, &std::free);
}

// The driver's own connection to the test desktop, opened on first use.
class Display {
public:
    static Display &get() {
        static Display display;
        return display;
    }

    xcb_connection_t *connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    QSize screenSize() const { return screenSize_; }
    // Gives 0 for a depth the server did not announce, which readWindow then refuses like any
    // other size but 32.
    int bitsPerPixel(quint8 depth) const { return bitsPerPixel_.value(depth); }
    bool leastSignificantByteFirst() const { return lsbFirst_; }

    // Looks the name up at the server once and answers from the cache afterwards. The lock stays
    // held during the round trip, so a second thread asking for the same name waits for the cached
    // answer. A failed lookup is cached as XCB_ATOM_NONE.
    xcb_atom_t atom(const QString &name) {
        std::lock_guard lock(atomsMutex_);
        const auto found = atoms_.constFind(name);
        if (found != atoms_.constEnd())
            return *found;
        const QByteArray latin = name.toLatin1();
        const auto reply = own(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, latin.size(), latin.constData()),
            nullptr));
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        atoms_.insert(name, atom);
        return atom;
    }

private:
    Display() {
        connection_ = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for, and before the setup data is used below.
        if (xcb_connection_has_error(connection_))
            qFatal("cannot connect to the X display \"%s\"", qgetenv("DISPLAY").constData());
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        root_ = screen->root;
        screenSize_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
        // The byte order and the pixel sizes are kept for readWindow, which treats image data as
        // an array of 32-bit numbers and can do so only when both fit. Depth and storage size
        // differ: depth 24 is commonly stored in 32 bits.
        lsbFirst_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            bitsPerPixel_.insert(it.data->depth, it.data->bits_per_pixel);
    }
    ~Display() { xcb_disconnect(connection_); }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QSize screenSize_;
    bool lsbFirst_ = true;
    QHash<quint8, int> bitsPerPixel_;
    std::mutex atomsMutex_;
    QHash<QString, xcb_atom_t> atoms_;
};

xcb_connection_t *conn() {
    return Display::get().connection();
}

// The answer to a request, or null; an error is dropped here (left to the
// connection, it would pile up unread among the events).
template <typename Cookie, typename T>
Reply<T> answer(T *(*replyFunction)(xcb_connection_t *, Cookie, xcb_generic_error_t **),
                Cookie cookie) {
    // Blocks until the server has answered this cookie. With an error pointer given, xcb hands the
    // error to the caller, who has to free it; it stays null on success, which free accepts.
    xcb_generic_error_t *error = nullptr;
    Reply<T> reply = own(replyFunction(conn(), cookie, &error));
    std::free(error);
    return reply;
}

// A property as the server returned it. The type is XCB_ATOM_NONE when the window lacks the
// property or is gone; the format is the item size in bits: 8, 16 or 32.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    quint8 format = 0;
    QByteArray bytes;
};

// Only sends the request; takeProperty collects the answer. Keeping the two apart lets a caller
// send several requests and then wait for about one round trip instead of one for each.
xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property) {
    // The length is counted in 32-bit units: ask for all there is.
    return xcb_get_property(conn(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff);
}

// A missing property and a vanished window both give an empty Property. One that exists but holds
// nothing keeps its type, and nameOf depends on that difference.
Property takeProperty(xcb_get_property_cookie_t cookie) {
    const auto reply = answer(xcb_get_property_reply, cookie);
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    const auto *data = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return {reply->type, reply->format,
            QByteArray(data, xcb_get_property_value_length(reply.get()))};
}

Property readProperty(WindowId window, const QString &name) {
    return takeProperty(askProperty(xcb_window_t(window), Display::get().atom(name)));
}

// Splits a property of 32-bit items into numbers, so 12 bytes give 3 values. Any other format
// gives an empty list, so callers must check the size before taking an element.
QList<quint32> values32(const Property &property) {
    if (property.format != 32)
        return {};
    const auto *data = reinterpret_cast<const quint32 *>(property.bytes.constData());
    return QList<quint32>(data, data + property.bytes.size() / 4);
}

// Decodes by the type the window's owner declared. Types other than the two handled here are read
// in the local encoding, and a missing property gives an empty string.
QString text(const Property &property) {
    if (property.type == Display::get().atom(QStringLiteral("UTF8_STRING")))
        return QString::fromUtf8(property.bytes);
    if (property.type == XCB_ATOM_STRING)
        return QString::fromLatin1(property.bytes);
    return QString::fromLocal8Bit(property.bytes);
}

// Decides by presence and not by content: a _NET_WM_NAME that is set but empty still wins over a
// filled WM_NAME.
QString nameOf(const Property &netName, const Property &wmName) {
    return netName.type != XCB_ATOM_NONE ? text(netName) : text(wmName);
}

// Cuts off what lies beyond the screen's edges: a rectangle at (-10, 5) of 100x50 becomes one at
// (0, 5) of 90x50. One wholly outside comes back empty.
QRect clippedToScreen(const QRect &rect) {
    return rect.intersected(QRect(QPoint(0, 0), Display::get().screenSize()));
}

// Screenshots are written by one thread beside the test, so that a test waits
// only for the pixels to be read, never for a picture to be compressed.
class ShotWriter {
public:
    static ShotWriter &get() {
        static ShotWriter writer;
        return writer;
    }

    // Queues the picture and returns without waiting for the disk. QImage shares its pixels, so
    // the queue takes a reference and not a second copy of them.
    void add(const QString &path, const QImage &image) {
        std::lock_guard lock(mutex_);
        // If there is no application yet, a later call tries again. Pictures for which no post
        // routine was ever registered are still written by the destructor.
        if (!registered_ && QCoreApplication::instance()) {
            // Written while the application still exists, whatever the test does at its end.
            qAddPostRoutine(finishScreenshots);
            registered_ = true;
        }
        queue_.emplace_back(path, image);
        wake_.notify_all();
    }
    // Keeps the worker from starting another picture until release() is called as often as hold().
    // A picture it has already begun is still finished.
    void hold() {
        std::lock_guard lock(mutex_);
        ++holds_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        --holds_;
        wake_.notify_all();
    }
    // Waits until the queue is written out, including pictures added meanwhile. Raising finishing_
    // overrides the holds; without it, a call during a hold would wait for a worker that is itself
    // waiting. It is a count, so several threads may wait at once.
    void finish() {
        std::unique_lock lock(mutex_);
        ++finishing_;
        wake_.notify_all();
        // An empty queue alone is not enough: the last picture is taken off the queue before it is
        // saved, and writing_ covers that interval.
        done_.wait(lock, [this] { return queue_.empty() && !writing_; });
        --finishing_;
    }

private:
    ShotWriter() : thread_([this] { work(); }) {}
    // Lets the worker write what is left, holds or not, and then joins it. The lock must be
    // dropped before the join, since the worker needs it to wake up and leave.
    ~ShotWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        thread_.join();
    }

    // The worker's loop. It holds the lock except while a picture is being written, so the queue
    // and the flags are touched only under the lock.
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // With one hold and two pictures queued the worker sleeps; finish() raises finishing_
            // to 1 and both are written, although holds_ is still 1. Stopping passes the test even
            // with an empty queue, which is what ends the loop.
            wake_.wait(lock, [this] {
                return stopping_ || (!queue_.empty() && (holds_ == 0 || finishing_ > 0));
            });
            if (queue_.empty())
                return; // stopping, and all is written
            // The picture is taken and writing_ set under one lock, so that finish() cannot see an
            // empty queue and an idle worker while this picture is still unsaved.
            auto [path, image] = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            // Saving is the slow part; with the lock held, a test calling add() would have to wait
            // for it.
            lock.unlock();
            QDir().mkpath(QFileInfo(path).path());
            // Light compression: these are flat pictures, and the writing stays quick.
            if (!image.save(path, "PNG", 80))
                qWarning("cannot write the screenshot %s", qPrintable(path));
            lock.lock();
            writing_ = false;
            if (queue_.empty())
                done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::pair<QString, QImage>> queue_;
    int holds_ = 0;
    int finishing_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    bool registered_ = false;
    // Must stay the last member: the thread starts running work() as soon as it is constructed,
    // and members are initialised in the order of their declaration, so the mutex, queue and flags
    // have to exist before it.
    std::thread thread_;
};

// The name may contain slashes; the writer creates the folders on the way to the file.
QString shotPath(const QString &name) {
    return QStringLiteral(KELVARO_SCREENSHOT_DIR "/%1.png").arg(name);
}

// Converts to the seconds that xdotool's sleep expects, so 50 becomes "0.050". QString::number
// writes a decimal point whatever the locale.
QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'f', 3);
}

// With --sync xdotool goes on only once the pointer has moved, so a click chained behind it lands
// at the new place.
QStringList moveTo(QPoint p) {
    return {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
}

} // namespace

// Returns what the program wrote to standard output. A program that could not be started or ran
// past the time limit gives an empty string, the same as one that printed nothing; its exit status
// and standard error are not reported.
QString run(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

// Runs xdotool on the display whose pointer and keyboard are the desktop's:
// KELVARO_E2E_INPUT_DISPLAY where the desktop takes its input from another
// display than the one its windows are read from (weston-session.sh), else
// the test display itself.
void runInput(const QStringList &arguments, int timeoutMs = 10000) {
    // Returns once xdotool has ended, so the whole sequence of input has been sent by then. How
    // the programs on the desktop react comes later and has to be waited for separately.
    QProcess process;
    const QString inputDisplay = qEnvironmentVariable("KELVARO_E2E_INPUT_DISPLAY");
    if (!inputDisplay.isEmpty()) {
        // The changed DISPLAY goes to this child alone; the driver keeps reading windows from the
        // test display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), inputDisplay);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

// The driver may itself run with an off-screen Qt platform for its replicas. A program started
// with that setting would inherit it and never put a window on the desktop.
QProcessEnvironment programEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Kills the process outright, without asking it to close, and waits so that it has been reaped and
// its state is up to date on return.
void stopProcess(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

// Returns the rest of the first line that starts with the prefix: with "ready " the line "ready
// 42" gives "42". Lines before it are read and dropped, while those after it stay buffered for the
// next call. When time runs out the answer is "(nothing)", not an empty string.
QString lineFrom(QProcess &process, const QString &prefix, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Buffered lines are looked for first, because waitForReadyRead reports only data that is
        // new.
        if (process.canReadLine() || process.waitForReadyRead(50)) {
            while (process.canReadLine()) {
                // canReadLine promises a complete line, so the one character cut off is its
                // newline.
                const QString line = QString::fromUtf8(process.readLine()).chopped(1);
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
        }
    }
    return QStringLiteral("(nothing)");
}

// Lists the viewable windows whose name matches, outer windows before the ones inside them and
// siblings from bottom to top. The pattern may match anywhere in a name unless it is anchored, as
// exactName does.
QList<WindowId> windowsNamed(const QString &pattern) {
    const QRegularExpression re(pattern);
    Display &display = Display::get();
    const xcb_atom_t netName = display.atom(QStringLiteral("_NET_WM_NAME"));
    QList<WindowId> found;
    // Level by level down the tree, every question of a level sent before the
    // first answer is read; only viewable windows have viewable children.
    QList<xcb_window_t> level{display.root()};
    bool atRoot = true;
    while (!level.isEmpty()) {
        struct Asked {
            xcb_window_t window;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t netName, wmName;
            xcb_query_tree_cookie_t tree;
        };
        std::vector<Asked> asked;
        asked.reserve(level.size());
        for (const xcb_window_t window : std::as_const(level))
            asked.push_back({window, xcb_get_window_attributes(conn(), window),
                             askProperty(window, netName), askProperty(window, XCB_ATOM_WM_NAME),
                             xcb_query_tree(conn(), window)});
        // The questions are already on their way, so the list can be reused to collect the
        // children that make up the next level.
        level.clear();
        for (const Asked &a : asked) {
            const auto attributes = answer(xcb_get_window_attributes_reply, a.attributes);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            const QString windowName = nameOf(takeProperty(a.netName), takeProperty(a.wmName));
            const auto tree = answer(xcb_query_tree_reply, a.tree);
            // The four answers are taken before a hidden window is skipped, because xcb would keep
            // an uncollected reply on the connection. The root is searched for children but never
            // reported as a match itself.
            if (!atRoot && !viewable)
                continue;
            if (!atRoot && re.match(windowName).hasMatch())
                found.append(a.window);
            if (tree) {
                const xcb_window_t *children = xcb_query_tree_children(tree.get());
                level.append(QList<xcb_window_t>(
                    children, children + xcb_query_tree_children_length(tree.get())));
            }
        }
        atRoot = false;
    }
    return found;
}

// Makes a pattern that matches this name and no longer one: "a.b" becomes "^a\.b$", where the dot
// no longer stands for any character.
QString exactName(const QString &name) {
    return QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$');
}

// Looks at least once, even with a time limit of 0. Of several matches the first in windowsNamed's
// order is returned; 0, which is no window's id, means that none came in time.
WindowId waitForWindow(const QString &pattern, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const QList<WindowId> found = windowsNamed(pattern);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(10);
    } while (clock.elapsed() < timeoutMs);
    return 0;
}

// True only while the window is viewable, meaning that it and its ancestors are mapped. A window
// that is hidden but not destroyed therefore counts as not existing, and waitForWindowGone accepts
// it as gone.
bool exists(WindowId window) {
    const auto attributes = answer(xcb_get_window_attributes_reply,
                                   xcb_get_window_attributes(conn(), xcb_window_t(window)));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Override-redirect windows are those the window manager is told to leave alone, as menus and
// tooltips usually are.
bool isPopup(WindowId window) {
    const auto attributes = answer(xcb_get_window_attributes_reply,
                                   xcb_get_window_attributes(conn(), xcb_window_t(window)));
    return attributes && attributes->override_redirect;
}

// For window 0 the attribute query fails, so the answer is true at once; a caller who wants to see
// a window close must first make sure that it was found.
bool waitForWindowGone(WindowId window, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (!exists(window))
            return true;
        QThread::msleep(10);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

QString name(WindowId window) {
    const xcb_window_t w = xcb_window_t(window);
    const auto netName = askProperty(w, Display::get().atom(QStringLiteral("_NET_WM_NAME")));
    const auto wmName = askProperty(w, XCB_ATOM_WM_NAME);
    return nameOf(takeProperty(netName), takeProperty(wmName));
}

// The position is translated to the root because xcb_get_geometry gives it relative to the parent,
// often the window manager's frame: a window at (4, 24) in a frame at (100, 50) lies at (104, 74).
// The result is a null rectangle if the window is gone.
QRect geometry(WindowId window) {
    const xcb_window_t w = xcb_window_t(window);
    const auto size = xcb_get_geometry(conn(), w);
    const auto place = xcb_translate_coordinates(conn(), w, Display::get().root(), 0, 0);
    const auto sizeReply = answer(xcb_get_geometry_reply, size);
    const auto placeReply = answer(xcb_translate_coordinates_reply, place);
    if (!sizeReply || !placeReply)
        return {};
    return {placeReply->dst_x, placeReply->dst_y, sizeReply->width, sizeReply->height};
}

// Climbs from parent to parent until it reaches a direct child of the root. A window that has no
// frame is its own answer, and 0 means that a window vanished on the way up.
WindowId frameOf(WindowId window) {
    const xcb_window_t root = Display::get().root();
    xcb_window_t current = xcb_window_t(window);
    for (;;) {
        const auto tree = answer(xcb_query_tree_reply, xcb_query_tree(conn(), current));
        if (!tree)
            return 0;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
}

WindowId parentOf(WindowId window) {
    const auto tree = answer(xcb_query_tree_reply, xcb_query_tree(conn(), xcb_window_t(window)));
    return tree ? tree->parent : 0;
}

// Lists direct children only, from bottom to top in stacking order.
QList<WindowId> viewableChildren(WindowId window) {
    QList<WindowId> found;
    const auto tree = answer(xcb_query_tree_reply, xcb_query_tree(conn(), xcb_window_t(window)));
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes =
            answer(xcb_get_window_attributes_reply, xcb_get_window_attributes(conn(), children[i]));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found.append(children[i]);
    }
    return found;
}

QRect frameGeometry(WindowId window) {
    const WindowId frame = frameOf(window);
    return frame ? geometry(frame) : QRect();
}

WindowId transientFor(WindowId window) {
    const QList<quint32> owner = cardinals(window, QStringLiteral("WM_TRANSIENT_FOR"));
    return owner.isEmpty() ? 0 : owner.first();
}

namespace {

// _NET_WM_ICON holds the images one after another: width, height, then
// width × height pixels of ARGB, each a 32-bit value.
template <typename Visit> void forEachIcon(WindowId window, Visit visit) {
    // The visitor gets a size and a pointer to its pixels, valid only during the call, and returns
    // false to stop. For icons of 16x16 and 32x32, i goes from 0 to 258 (2 + 256) and then to 1284
    // (258 + 2 + 1024), the end of the list.
    const QList<quint32> values = cardinals(window, QStringLiteral("_NET_WM_ICON"));
    for (qsizetype i = 0; i + 1 < values.size();) {
        const QSize size(int(values[i]), int(values[i + 1]));
        // Widened before multiplying, since two large sizes read from a property could overflow an
        // int.
        const qsizetype pixels = qsizetype(size.width()) * size.height();
        // A size of zero, one that turns negative as an int, or an image running past the end
        // stops the walk; the icons before it have been visited.
        if (size.isEmpty() || i + 2 + pixels > values.size())
            break;
        if (!visit(size, values.constData() + i + 2))
            break;
        i += 2 + pixels;
    }
}

} // namespace

QList<QSize> iconSizes(WindowId window) {
    QList<QSize> sizes;
    forEachIcon(window, [&](QSize size, const quint32 *) {
        sizes.append(size);
        return true;
    });
    return sizes;
}

// Returns the first icon of exactly this size, or a null image if there is none; nothing is
// scaled.
QImage icon(WindowId window, QSize wanted) {
    QImage image;
    forEachIcon(window, [&](QSize size, const quint32 *pixels) {
        if (size != wanted)
            return true;
        image = QImage(size, QImage::Format_ARGB32);
        // Copied row by row through scanLine, so the image's own row layout is respected.
        for (int y = 0; y < size.height(); ++y)
            std::copy_n(pixels + qsizetype(y) * size.width(), size.width(),
                        reinterpret_cast<quint32 *>(image.scanLine(y)));
        return false;
    });
    return image;
}

// Needs the first three values: flags, functions and decorations. With fewer, or with no such
// property, the caller gets a default MotifHints.
MotifHints motifHints(WindowId window) {
    const QList<quint32> values = cardinals(window, QStringLiteral("_MOTIF_WM_HINTS"));
    if (values.size() < 3)
        return {};
    return {true, values[0], values[1], values[2]};
}

// Asks for all names before reading the first answer. An atom the server cannot name is left out,
// so the result can be shorter than the property.
QStringList atomNames(WindowId window, const QString &property) {
    const QList<quint32> atoms = cardinals(window, property);
    std::vector<xcb_get_atom_name_cookie_t> asked;
    for (const quint32 atom : atoms)
        asked.push_back(xcb_get_atom_name(conn(), atom));
    QStringList names;
    for (const auto &cookie : asked) {
        const auto reply = answer(xcb_get_atom_name_reply, cookie);
        if (reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

// Checks the item size but not the property's type, which is why it also serves for lists of atoms
// and for window ids such as WM_TRANSIENT_FOR.
QList<quint32> cardinals(WindowId window, const QString &property) {
    return values32(readProperty(window, property));
}

QByteArray propertyBytes(WindowId window, const QString &property) {
    return readProperty(window, property).bytes;
}

// Reads what the window manager records on the root window. The result is 0 when the property is
// missing and also when it names no window.
WindowId activeWindow() {
    const QList<quint32> active =
        cardinals(Display::get().root(), QStringLiteral("_NET_ACTIVE_WINDOW"));
    return active.isEmpty() ? 0 : active.first();
}

// Asks the test display, even where the input is sent to another one. A failed query gives (0, 0),
// which is also a real position.
QPoint pointerPosition() {
    const auto reply =
        answer(xcb_query_pointer_reply, xcb_query_pointer(conn(), Display::get().root()));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

// Takes the layout from the replica and the position from the real window, so both must have the
// same layout and scale. A point (30, 20) in a widget at (100, 50), at ratio 2 and with the window
// at (200, 100), gives (260, 140) from the corner and (460, 240) on the screen.
QPoint screenPoint(WindowId window, const QWidget *replicaWidget, QPoint inWidget) {
    const QWidget *top = replicaWidget->window();
    const QPointF inTop = replicaWidget->mapTo(top, inWidget);
    return geometry(window).topLeft() + (inTop * top->devicePixelRatioF()).toPoint();
}

QPoint screenCenter(WindowId window, const QWidget *replicaWidget) {
    return screenPoint(window, replicaWidget, replicaWidget->rect().center());
}

// The offset and the size are scaled and rounded separately, so at a fractional ratio an edge can
// be a pixel away from the scaled edge.
QRect screenRect(WindowId window, const QWidget *replicaWidget) {
    const QWidget *top = replicaWidget->window();
    const qreal scale = top->devicePixelRatioF();
    const QPointF inTop = replicaWidget->mapTo(top, QPoint(0, 0));
    return {geometry(window).topLeft() + (inTop * scale).toPoint(),
            (QSizeF(replicaWidget->size()) * scale).toSize()};
}

// The short pause lets the program under the pointer take in the movement before the button goes
// down.
void click(QPoint screenPoint) {
    runInput(moveTo(screenPoint) + QStringList{"sleep", "0.05", "click", "1"});
}

void key(const QString &keys) {
    runInput({"key", keys});
}

// The time limit grows with the typing delay: 100 characters take about 4 s and get 14 s.
void type(const QString &text) {
    runInput({"type", "--delay", "40", text}, 10000 + 40 * text.size());
}

// The whole gesture is one xdotool command, so the pauses are not stretched by starting a process
// for each step. Keys go down before the button and come up after it, in reverse order.
void drag(QPoint from, QPoint to, const DragPath &path) {
    QStringList args;
    for (const QString &key : path.keysHeld)
        args << "keydown" << key;
    args << moveTo(from) << "mousedown"
         << "1"
         << "sleep" << seconds(path.pressMs);
    // At least one step is made, which avoids a division by zero and guarantees that the pointer
    // reaches the end point.
    const int steps = std::max(path.steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point. From (0,
        // 0) to (100, 40) in 4 steps the pointer stops at (25, 10), (50, 20), (75, 30) and (100,
        // 40).
        args << moveTo(from + (to - from) * i / steps);
        // The last step has no pause of its own, as holdMs follows it.
        if (i < steps)
            args << "sleep" << seconds(path.stepMs);
    }
    args << "sleep" << seconds(path.holdMs) << "mouseup"
         << "1";
    for (auto key = path.keysHeld.crbegin(); key != path.keysHeld.crend(); ++key)
        args << "keyup" << *key;
    const int duration = path.pressMs + steps * path.stepMs + path.holdMs;
    runInput(args, 10000 + duration);
}

// Stops once halfway and once at the end. Window managers commonly move a window dragged by any
// point while Alt or Super is down; with withAlt both are held. The pauses add up to 500 ms, so
// the time limit is 10.5 s.
void drag(QPoint from, QPoint to, bool withAlt) {
    DragPath path;
    path.steps = 2;
    path.pressMs = 100;
    path.stepMs = 100;
    path.holdMs = 200;
    if (withAlt)
        path.keysHeld = QStringList{"alt", "super"};
    drag(from, to, path);
}

void dragBetweenPrograms(QPoint from, QPoint to, Qt::MouseButton button, const QString &keyHeld) {
    // The stop halfway gives the source program a movement with the button down, from which it can
    // recognise a drag before the pointer reaches the other program.
    const QPoint middle = (from + to) / 2;
    // X numbers the buttons 1 for left, 2 for middle and 3 for right; any other Qt button is
    // treated as left.
    const QString b = button == Qt::RightButton    ? QStringLiteral("3")
                      : button == Qt::MiddleButton ? QStringLiteral("2")
                                                   : QStringLiteral("1");
    QStringList args;
    if (!keyHeld.isEmpty())
        args << "keydown" << keyHeld;
    args << "mousemove"
         << "--sync" << QString::number(from.x()) << QString::number(from.y());
    args << "sleep"
         << "0.05"
         << "mousedown" << b << "sleep"
         << "0.1";
    args << "mousemove" << QString::number(middle.x()) << QString::number(middle.y());
    args << "sleep"
         << "0.1";
    args << "mousemove"
         << "--sync" << QString::number(to.x()) << QString::number(to.y());
    // Drag and drop is a conversation between two programs; the longer pause gives the target time
    // to answer before the button is released.
    args << "sleep"
         << "0.2"
         << "mouseup" << b;
    if (!keyHeld.isEmpty())
        args << "keyup" << keyHeld;
    runInput(args);
}

// The button stays down after xdotool has ended, until mouseUp() is called.
void mouseDown(QPoint at) {
    runInput(moveTo(at) + QStringList{"mousedown", "1"});
}

void mouseMove(QPoint to) {
    runInput(moveTo(to));
}

void mouseUp() {
    runInput({"mouseup", "1"});
}

namespace {

// What one window itself shows, where it lies on the screen: its on-screen
// part, read from the window (not from the screen: the window manager's frames
// have a depth of their own, and where windows of another depth lie, the X
// server leaves a read of the screen undefined).
struct WindowPixels {
    // Null when the window has nothing to show or cannot be read.
    QImage image;
    // The screen position of the image's top left corner, which is not the window's corner when
    // the window begins off the screen.
    QPoint at;
};

WindowPixels readWindow(xcb_window_t window) {
    Display &display = Display::get();
    const auto attributes = xcb_get_window_attributes(conn(), window);
    const auto size = xcb_get_geometry(conn(), window);
    const auto place = xcb_translate_coordinates(conn(), window, display.root(), 0, 0);
    const auto attributesReply = answer(xcb_get_window_attributes_reply, attributes);
    const auto sizeReply = answer(xcb_get_geometry_reply, size);
    const auto placeReply = answer(xcb_translate_coordinates_reply, place);
    // The server refuses to read a window that is not viewable, and an input-only window has no
    // pixels.
    if (!attributesReply || !sizeReply || !placeReply ||
        attributesReply->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributesReply->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return {};
    const int depth = sizeReply->depth;
    // The copy below understands only 32-bit pixels in little-endian order; other formats give an
    // empty result instead of wrong colours.
    if ((depth != 24 && depth != 32) || display.bitsPerPixel(depth) != 32 ||
        !display.leastSignificantByteFirst())
        return {};
    const QPoint origin(placeReply->dst_x, placeReply->dst_y);
    const QRect visible =
        clippedToScreen(QRect(origin, QSize(sizeReply->width, sizeReply->height)));
    if (visible.isEmpty())
        return {};
    // A window of 200x100 at (-20, 10) has a visible part of 180x100 at (0, 10), so reading starts
    // at (20, 0) inside the window. Asking for the hidden columns as well would make the whole
    // request fail.
    const QPoint inWindow = visible.topLeft() - origin;
    const auto reply = answer(xcb_get_image_reply,
                              xcb_get_image(conn(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, inWindow.x(),
                                            inWindow.y(), visible.width(), visible.height(), ~0u));
    const qsizetype rowBytes = qsizetype(visible.width()) * 4;
    // The window may have gone since it was measured, and the loop below relies on the full number
    // of bytes being there.
    if (!reply || xcb_get_image_data_length(reply.get()) < rowBytes * visible.height())
        return {};
    // 32-bit pixels, rows unpadded; at depth 24 the top byte is unused, at
    // depth 32 it is the alpha of premultiplied ARGB.
    QImage image(visible.size(),
                 depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto *data = reinterpret_cast<const quint32 *>(xcb_get_image_data(reply.get()));
    // Fills the unused top byte at depth 24, since Format_RGB32 expects 0xff there; at depth 32
    // the alpha is kept as it is.
    const quint32 opaque = depth == 32 ? 0 : 0xff000000;
    for (int y = 0; y < visible.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        const quint32 *from = data + qsizetype(y) * visible.width();
        for (int x = 0; x < visible.width(); ++x)
            row[x] = from[x] | opaque;
    }
    return {image, visible.topLeft()};
}

QList<xcb_window_t> childrenOf(xcb_window_t window) {
    const auto tree = answer(xcb_query_tree_reply, xcb_query_tree(conn(), window));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Paints the window and every window inside it, bottom to top, as the screen
// shows them; `origin` is the screen point at the painter's (0, 0).
void paintWindowTree(QPainter &painter, xcb_window_t window, QPoint origin) {
    // A window without readable pixels ends its branch, so its children are not painted either.
    // The rest is drawn parent first, so that children cover it, and a depth 32 window is blended
    // with what lies beneath by its alpha.
    const WindowPixels pixels = readWindow(window);
    if (pixels.image.isNull())
        return;
    painter.drawImage(pixels.at - origin, pixels.image);
    for (const xcb_window_t child : childrenOf(window))
        paintWindowTree(painter, child, origin);
}

// The part of the screen, painted from the windows on it: a window's frame,
// then the window in it, the topmost last.
QImage composeScreen(const QRect &screenRect, const QList<xcb_window_t> &windows) {
    // The result covers only the part on the screen, so it can be smaller than asked for, and is
    // null when nothing is left.
    const QRect rect = clippedToScreen(screenRect);
    if (rect.isEmpty())
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black); // the bare desktop of the test display
    QPainter painter(&image);
    for (const xcb_window_t window : windows)
        paintWindowTree(painter, window, rect.topLeft());
    return image;
}

} // namespace

QImage grabRect(const QRect &screenRect) {
    return composeScreen(screenRect, childrenOf(Display::get().root()));
}

QRect screenGeometry() {
    return QRect(QPoint(0, 0), Display::get().screenSize());
}

QImage grabScreen() {
    return grabRect(QRect(QPoint(0, 0), Display::get().screenSize()));
}

// Shows the window's own area without its frame. Other windows lying over it do not appear,
// because only this window's tree is painted.
QImage grab(WindowId window) {
    return composeScreen(geometry(window), {xcb_window_t(window)});
}

// Adds up the differences of red, green and blue over all pixels: 0 means the same colours, and
// (255, 255, 255) against (250, 255, 245) adds 15. Alpha is ignored. The sum needs 64 bits, as
// 2560x2048 pixels differing by the full 765 come to about 4 billion.
qint64 imageDistance(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return std::numeric_limits<qint64>::max();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            sum += std::abs(qRed(p[column]) - qRed(q[column])) +
                   std::abs(qGreen(p[column]) - qGreen(q[column])) +
                   std::abs(qBlue(p[column]) - qBlue(q[column]));
    }
    return sum;
}

// Counts a window as drawn once some pixel differs from the top left one. A window that really is
// a single colour therefore runs into the time limit, and one that cannot be read yet is tried
// again.
bool waitUntilDrawn(WindowId window, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const QImage image = grab(window);
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] != image.pixel(0, 0))
                    return true;
        }
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

// The pixels are read before the call returns, so the picture shows this moment however late it is
// written. A failure is only a warning and does not stop the test.
void screenshot(const QString &name) {
    const QImage image = grabScreen();
    if (image.isNull())
        qWarning("cannot read the screen for the screenshot %s", qPrintable(name));
    else
        ShotWriter::get().add(shotPath(name), image);
}

void screenshotRect(const QString &name, const QRect &screenRect) {
    const QImage image = grabRect(screenRect);
    if (image.isNull())
        qWarning("cannot read the screen for the screenshot %s", qPrintable(name));
    else
        ShotWriter::get().add(shotPath(name), image);
}

// Starts from the frame, so the title bar and borders are included, while other windows in front
// are left out. If the window is gone there is no frame, and the warning is given.
void screenshotWindow(const QString &name, WindowId window) {
    const WindowId frame = frameOf(window);
    const QImage image = frame ? composeScreen(geometry(frame), {xcb_window_t(frame)}) : QImage();
    if (image.isNull())
        qWarning("cannot read window %llu for the screenshot %s", window, qPrintable(name));
    else
        ShotWriter::get().add(shotPath(name), image);
}

// At ratio 2 on a 2560x2048 screen "menu" becomes "menu@2x"; at ratio 1 on 1920x1080 it becomes
// "menu-1920x1080". Without a GUI application the ratio is taken as 1.
QString densityName(const QString &name) {
    const qreal ratio = qGuiApp ? qGuiApp->primaryScreen()->devicePixelRatio() : 1.0;
    QString named = ratio > 1 ? name + QStringLiteral("@%1x").arg(ratio) : name;
    // A screen other than the usual one (1280x1024, or twice that at double
    // density) is named too.
    const QSize size = Display::get().screenSize();
    if (size != QSize(1280, 1024) * ratio)
        named += QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
    return named;
}

// Blocks until the queued pictures are written, even during a TimedStretch. It also runs as the
// application's post routine, and calling it again with nothing queued does no harm.
void finishScreenshots() {
    ShotWriter::get().finish();
}

// While such an object lives, no new picture is started, so compression does not compete for the
// processor with what is being timed. Stretches may overlap; writing resumes when the last one
// ends.
TimedStretch::TimedStretch() {
    ShotWriter::get().hold();
}
TimedStretch::~TimedStretch() {
    ShotWriter::get().release();
}

} // namespace desktop
