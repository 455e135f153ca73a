// boardbench open RUNS | answer RUNS | back
//
// Measures the multiplication-table screen of a running Kelvaro on the bench's
// desktop, with real pointer input (run it with QT_QPA_PLATFORM=offscreen; it
// finds the menu command on an identical main menu built off-screen):
//   open    opens the screen from the main menu RUNS times, each time from
//           the click to the window drawn (its pixels read back from the X
//           server show more than one colour), and prints the median as the
//           figure table-open. It leaves the screen by its back button between
//           openings, and open at the end.
//   answer  on the open screen, chooses table 6 and drags "18" and "19" in turn
//           onto row 3, RUNS times, each time from the release of the button
//           to the cue's first sample reaching the sound server, the release
//           taken as the start and as the end of the xdotool that makes it;
//           their medians are the figures table-release-to-cue and
//           table-release-to-cue-from-xdotool-end. The sample's arrival is read
//           from a recording of the sink's monitor, less the monitor's own
//           delay, measured first by playing the cue here (figure
//           monitor-delay).
//   back    leaves the screen by its back button.
// The figures are scripts/bench's lines "figure NAME VALUE UNIT LIMIT"; each
// single measurement is on stderr.
// Exits 1, saying why, when a window does not come or go in time.
#include "desktop.h"
#include "figures.h"
#include "heardcues.h"
#include "soundrecorder.h"
#include "testprobes.h"
#include "windownames.h"

#include "board.h"
#include "look.h"
#include "mainmenu.h"
#include "sound/audiooutput.h"
#include "sound/soundbank.h"
#include "tablescreen.h"
#include "twips.h"

#include <QApplication>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

using desktop::WindowId;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

int fail(const QString &why) {
    return bench::fail("boardbench", qPrintable(why));
}

pid_t spawn(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Watches the X server for a new top-level window with a name, and tells when
// its pixels first show more than one colour.
class DrawWatch {
public:
    DrawWatch() {
        x_ = xcb_connect(nullptr, nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        netWmName_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_, root_, XCB_CW_EVENT_MASK, &mask);
        free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
    }
    ~DrawWatch() { xcb_disconnect(x_); }

    // Waits until a window whose name matches `name`, created from now on, is
    // drawn; the time it was, or nothing.
    std::optional<Clock::time_point> waitDrawn(const QRegularExpression &name,
                                               Clock::duration timeout) {
        const Clock::time_point deadline = Clock::now() + timeout;
        std::set<xcb_window_t> created;
        xcb_window_t target = XCB_NONE;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(x_)) {
                if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                    const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
                    if (!e->override_redirect)
                        created.insert(e->window);
                }
                free(event);
            }
            if (target == XCB_NONE)
                for (const xcb_window_t w : created)
                    if (name.match(QString::fromStdString(this->name(w))).hasMatch())
                        target = w;
            if (target != XCB_NONE && drawn(target))
                return Clock::now();
            pollfd p{xcb_get_file_descriptor(x_), POLLIN, 0};
            poll(&p, 1, 1);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char *n) {
        auto *reply = xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, strlen(n), n), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        free(reply);
        return a;
    }
    std::string name(xcb_window_t w) {
        auto *reply = xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, w, netWmName_, utf8_, 0, 1024), nullptr);
        std::string result;
        if (reply && reply->type != XCB_NONE)
            result.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
        free(reply);
        return result;
    }
    // A line across the middle of the window: tiles, borders and slots.
    bool drawn(xcb_window_t w) {
        auto *geometry = xcb_get_geometry_reply(x_, xcb_get_geometry(x_, w), nullptr);
        if (!geometry)
            return false;
        const uint16_t width = geometry->width;
        const int16_t y = int16_t(geometry->height / 2);
        free(geometry);
        auto *image = xcb_get_image_reply(
            x_, xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, y, width, 1, ~0u), nullptr);
        if (!image)
            return false; // not viewable yet
        const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        bool several = false;
        for (int i = 1; i < count && !several; ++i)
            several = (pixels[i] & 0xffffff) != (pixels[0] & 0xffffff);
        free(image);
        return several;
    }

    xcb_connection_t *x_;
    xcb_window_t root_;
    xcb_atom_t netWmName_;
    xcb_atom_t utf8_;
};

QString xdo(const QStringList &args) {
    return desktop::run(QStringLiteral("xdotool"), args);
}

QStringList moveTo(QPoint p, bool sync = true) {
    QStringList a{"mousemove"};
    if (sync)
        a << "--sync";
    return a << QString::number(p.x()) << QString::number(p.y());
}

struct Bench {
    qreal scale = 1;
    std::unique_ptr<MainMenu> replica;
    WindowId menu = 0;

    QPoint inTable(WindowId window, const QRect &twipsPlace) const {
        const QRect r =
            twipsRect(twipsPlace.x(), twipsPlace.y(), twipsPlace.width(), twipsPlace.height());
        return desktop::geometry(window).topLeft() + (QPointF(r.center()) * scale).toPoint();
    }
    QPoint menuCommand() const {
        QMenuBar *bar = replica->menuBar();
        auto *action = replica->findChild<QAction *>(QStringLiteral("tarb"));
        return desktop::geometry(menu).topLeft() +
               (QPointF(bar->mapTo(replica.get(), bar->actionGeometry(action).center())) * scale)
                   .toPoint();
    }
};

int open(Bench &bench, int runs) {
    DrawWatch watch;
    std::vector<double> opens;
    for (int i = 0; i < runs; ++i) {
        // Away first: xdotool waits for ever to move the pointer where it is.
        xdo(moveTo(QPoint(2, 2), false));
        const QPoint command = bench.menuCommand();
        xdo(moveTo(command));
        QThread::msleep(300);
        const Clock::time_point clicked = Clock::now();
        const pid_t click = spawn({"xdotool", "click", "1"});
        const auto drawn = watch.waitDrawn(QRegularExpression(kTableName), 8s);
        waitpid(click, nullptr, 0);
        if (!drawn)
            return fail(QStringLiteral("the multiplication table did not show"));
        opens.push_back(bench::milliseconds(*drawn - clicked));
        fprintf(stderr, "boardbench: menu click to the table drawn in %.1f ms\n", opens.back());
        if (i + 1 == runs)
            break;
        const WindowId window = desktop::waitForWindow(kTableName, 3000);
        desktop::click(bench.inTable(window, QRect(9480, 8760, 1335, 735)));
        if (!desktop::waitForWindowGone(window, 5000))
            return fail(QStringLiteral("the multiplication table did not close"));
        QThread::msleep(300);
    }
    // Against the bare window's whole start-up.
    bench::figure("table-open", bench::median(opens), "ms", "<=@startup-bare");
    return 0;
}

int answer(Bench &bench, int runs) {
    const WindowId window = desktop::waitForWindow(kTableName, 3000);
    if (!window)
        return fail(QStringLiteral("the multiplication table is not open"));
    HeardCues cues{QStringLiteral(KELVARO_APP_DIR)};
    if (cues.empty())
        return fail(QStringLiteral("the program's cues are missing"));
    SoundRecorder recorder(std::string(), "kelvaro.monitor", AudioOutput::rate);
    const double longest =
        std::max(cues.seconds(QStringLiteral("2")), cues.seconds(QStringLiteral("4")));
    const auto cueTime = std::chrono::duration<double>(longest) + 300ms;

    // The monitor's own delay: the cue played here, from play() to its first
    // sample arriving in the recording (the server has it within a millisecond).
    AudioOutput &output = AudioOutput::instance();
    for (int i = 0; i < 500 && !TestSeam::isReady(output); ++i)
        std::this_thread::sleep_for(10ms);
    const auto two = SoundBank::instance().sound(QStringLiteral(KELVARO_APP_DIR "/2.mp3"));
    const int voice = AudioOutput::newVoice();
    std::vector<double> monitor;
    for (int i = 0; i < 8 && TestSeam::isReady(output); ++i) {
        const size_t before = recorder.sampleCount();
        const Clock::time_point played = Clock::now();
        output.play(voice, two, 0.5);
        std::this_thread::sleep_for(cueTime);
        const auto heard = cues.since(recorder.recording(), before);
        if (!heard.empty())
            monitor.push_back(bench::milliseconds(
                recorder.recording().timeOf(heard.front().match.start) - played));
    }
    output.stop(voice);
    if (monitor.empty())
        return fail(QStringLiteral("nothing recorded from the sink"));
    std::sort(monitor.begin(), monitor.end());
    const double monitorMs = monitor[monitor.size() / 2];
    bench::figure("monitor-delay", monitorMs, "ms", "-");

    desktop::click(bench.inTable(window, QRect(5040, 240, 975, 495))); // table 6
    QThread::msleep(300);
    const board::BoardDesign design = TableScreen::boardDesign();
    const QPoint slot = bench.inTable(window, design.answerSlots.at(2).place);
    std::vector<double> fromStart, fromEnd;
    for (int i = 0; i < runs; ++i) {
        const int number = i % 2 ? 19 : 18;
        const QPoint tile = bench.inTable(window, board::tilePlace(design, number));
        const QPoint middle = (tile + slot) / 2;
        xdo(moveTo(tile) + QStringList{"mousedown", "1", "sleep", "0.1"} + moveTo(middle, false) +
            QStringList{"sleep", "0.1"} + moveTo(slot) + QStringList{"sleep", "0.2"});
        const size_t before = recorder.sampleCount();
        const Clock::time_point start = Clock::now();
        const pid_t up = spawn({"xdotool", "mouseup", "1"});
        waitpid(up, nullptr, 0);
        const Clock::time_point end = Clock::now();
        std::this_thread::sleep_for(cueTime);
        const auto heard = cues.since(recorder.recording(), before);
        if (heard.empty())
            return fail(QStringLiteral("no cue after the drop of %1").arg(number));
        const Clock::time_point arrived = recorder.recording().timeOf(heard.front().match.start);
        fromStart.push_back(bench::milliseconds(arrived - start) - monitorMs);
        fromEnd.push_back(bench::milliseconds(arrived - end) - monitorMs);
        fprintf(stderr, "boardbench: release to the cue in %.1f ms (%.1f from xdotool's end)\n",
                fromStart.back(), fromEnd.back());
    }
    // One frame of the program's own work, the xdotool that releases counted in.
    bench::figure("table-release-to-cue", bench::median(fromStart), "ms", "<=16");
    bench::figure("table-release-to-cue-from-xdotool-end", bench::median(fromEnd), "ms", "-");
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    Bench bench;
    bench.menu = desktop::waitForWindow(kMenuName, 20000);
    if (!bench.menu)
        return fail(QStringLiteral("the main menu did not show"));
    look::applyApplicationLook(app);
    bench.replica = std::make_unique<MainMenu>();
    bench.replica->show();
    bench.scale = bench.replica->devicePixelRatioF();

    if (what == QLatin1String("open"))
        return open(bench, runs);
    if (what == QLatin1String("answer"))
        return answer(bench, runs);
    if (what == QLatin1String("back")) {
        const WindowId window = desktop::waitForWindow(kTableName, 3000);
        if (!window)
            return fail(QStringLiteral("the multiplication table is not open"));
        desktop::click(bench.inTable(window, QRect(9480, 8760, 1335, 735)));
        return desktop::waitForWindowGone(window, 5000) ? 0 : fail(QStringLiteral("did not close"));
    }
    return fail(QStringLiteral("usage: boardbench open|answer|back [RUNS]"));
}
