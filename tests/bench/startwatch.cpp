// startwatch NAME TIMEOUT_MS PROGRAM [ARG...]
//
// Starts PROGRAM and prints, in milliseconds since just before it was started,
// when a top-level window named exactly NAME was mapped and when it became
// viewable (its frame mapped too, so that it is on the screen), and the
// processor time PROGRAM's main thread had used by then, as scripts/bench's
// figure lines ("figure startup-viewable 233.0 ms -"; the bench judges the
// medians of many start-ups, not one). Then it ends PROGRAM (SIGTERM,
// SIGKILL after 3 s) and waits for it. Exits 1 when no such window was
// viewable within TIMEOUT_MS or PROGRAM ended first.
//
// It listens to the X server rather than polling it: the root window's
// CreateNotify events name every new top-level window, and each is then
// watched for its own MapNotify and VisibilityNotify.
#include "figures.h"
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Watcher {
    xcb_connection_t *x = nullptr;
    xcb_atom_t netWmName = XCB_NONE;
    xcb_atom_t utf8 = XCB_NONE;
    std::string wanted;

    struct State {
        bool mapped = false;
        bool viewable = false;
    };
    std::map<xcb_window_t, State> windows;
    double mappedAt = -1;
    double viewableAt = -1;

    xcb_atom_t atom(const char *name) {
        const auto cookie = xcb_intern_atom(x, 0, strlen(name), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(x, cookie, nullptr), &free);
        return reply ? reply->atom : XCB_NONE;
    }

    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        const auto cookie = xcb_get_property(x, 0, w, name, type, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(x, cookie, nullptr), &free);
        if (!reply || reply->type == XCB_NONE)
            return {};
        return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    bool named(xcb_window_t w) {
        const std::string utf8Name = property(w, netWmName, utf8);
        if (!utf8Name.empty())
            return utf8Name == wanted;
        return property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY) == wanted;
    }

    // Records the times once the window has the name; called on every change.
    void check(xcb_window_t w, double at) {
        const State &s = windows[w];
        if (!s.mapped || !named(w))
            return;
        if (mappedAt < 0)
            mappedAt = at;
        if (s.viewable && viewableAt < 0)
            viewableAt = at;
    }

    void watch(xcb_window_t w, double at) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE |
                              XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x, w, XCB_CW_EVENT_MASK, &mask);
        // It may have been mapped before the selection took effect.
        const auto cookie = xcb_get_window_attributes(x, w);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
            xcb_get_window_attributes_reply(x, cookie, nullptr), &free);
        if (!reply)
            return; // already gone
        State &s = windows[w];
        s.mapped = s.mapped || reply->map_state != XCB_MAP_STATE_UNMAPPED;
        s.viewable = s.viewable || reply->map_state == XCB_MAP_STATE_VIEWABLE;
        check(w, at);
    }

    void handle(xcb_generic_event_t *event, double at) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (!e->override_redirect)
                watch(e->window, at);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (e->event == e->window && windows.contains(e->window)) {
                windows[e->window].mapped = true;
                check(e->window, at);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
            if (e->event == e->window && windows.contains(e->window))
                windows[e->window] = {};
            break;
        }
        case XCB_VISIBILITY_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_visibility_notify_event_t *>(event);
            if (windows.contains(e->window)) {
                State &s = windows[e->window];
                s.mapped = true;
                s.viewable = true; // sent only to viewable windows
                check(e->window, at);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *e = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (windows.contains(e->window) &&
                (e->atom == netWmName || e->atom == XCB_ATOM_WM_NAME))
                check(e->window, at);
            break;
        }
        default:
            break;
        }
    }
};

// Milliseconds the process's main thread has run, from the scheduler's
// nanosecond count (finer than the clock ticks of /proc/PID/stat). The main
// thread alone: threads the program starts beside it (to decode sounds, say)
// run in parallel with the start-up rather than lengthen it.
double mainThreadCpuMs(pid_t process) {
    const std::string pid = std::to_string(process);
    std::ifstream schedstat("/proc/" + pid + "/task/" + pid + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e6;
}

void endChild(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s NAME TIMEOUT_MS PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    Watcher watcher;
    watcher.wanted = argv[1];
    const double timeoutMs = atof(argv[2]);

    watcher.x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(watcher.x)) {
        fprintf(stderr, "startwatch: cannot open the display\n");
        return 2;
    }
    watcher.netWmName = watcher.atom("_NET_WM_NAME");
    watcher.utf8 = watcher.atom("UTF8_STRING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watcher.x)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.x, root, XCB_CW_EVENT_MASK, &rootMask);
    // A round trip, so that the selection is in force before the program starts.
    free(xcb_get_input_focus_reply(watcher.x, xcb_get_input_focus(watcher.x), nullptr));
    const int xfd = xcb_get_file_descriptor(watcher.x);

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        close(xfd);
        execvp(argv[3], argv + 3);
        perror(argv[3]);
        _exit(127);
    }

    int result = 1;
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(watcher.x)) {
            watcher.handle(event, nowMs());
            free(event);
        }
        if (watcher.viewableAt >= 0) {
            const double cpu = mainThreadCpuMs(child);
            bench::figure("startup-mapped", watcher.mappedAt - start, "ms", "-");
            bench::figure("startup-viewable", watcher.viewableAt - start, "ms", "-");
            bench::figure("startup-cpu", cpu, "ms", "-");
            result = 0;
            break;
        }
        if (xcb_connection_has_error(watcher.x)) {
            fprintf(stderr, "startwatch: lost the display\n");
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            fprintf(stderr, "startwatch: %s ended before its window showed\n", argv[3]);
            return 1;
        }
        const double left = start + timeoutMs - nowMs();
        if (left <= 0) {
            fprintf(stderr, "startwatch: no window named \"%s\" in %.0f ms\n", argv[1], timeoutMs);
            break;
        }
        pollfd p{xfd, POLLIN, 0};
        poll(&p, 1, left < 50 ? static_cast<int>(left) + 1 : 50);
    }
    endChild(child);
    return result;
}
