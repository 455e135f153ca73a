/*
 * Measures how long a program takes to answer _NET_WM_PING messages sent to its window. A worker
 * thread sends a numbered ping at each interval, notes when it went out, and matches the answers
 * that arrive at the root window by that number. The waiting pings and the results are shared
 * under the mutex, so longestWait() and answered() can be called while it runs. If the X
 * connection fails, no thread starts.
 */
#include "responsewatch.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Filled in before the worker starts and not changed afterwards, so the worker reads it without
// the lock.
struct ResponseWatch::Connection {
    xcb_connection_t *xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t ping = XCB_ATOM_NONE;
};

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name) {
    // The 0 asks the server to create the atom if it does not exist yet. A failed request gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

ResponseWatch::ResponseWatch(desktop::WindowId window, std::chrono::milliseconds interval)
    : window_(window), interval_(interval), connection_(new Connection) {
    connection_->xcb = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_->xcb))
        return;
    connection_->root = xcb_setup_roots_iterator(xcb_get_setup(connection_->xcb)).data->root;
    connection_->protocols = internAtom(connection_->xcb, "WM_PROTOCOLS");
    connection_->ping = internAtom(connection_->xcb, "_NET_WM_PING");
    // Qt sends the answer to the root window, to those who listen there for
    // changes of its structure (or redirect its children: the window manager).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Event masks are kept per client, so this does not replace what the window manager selected
    // on the root.
    xcb_change_window_attributes(connection_->xcb, connection_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_->xcb);
    connected_ = true;
    thread_ = std::thread([this] { work(); });
}

ResponseWatch::~ResponseWatch() {
    // The worker uses the connection until it returns, so it is joined before the disconnect and
    // the delete. It may first sleep out its current poll, about one interval at most.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    xcb_disconnect(connection_->xcb);
    delete connection_;
}

std::chrono::milliseconds ResponseWatch::longestWait() const {
    std::lock_guard lock(mutex_);
    Clock::duration longest = longest_;
    // A ping still unanswered counts with its wait so far, so a program that hangs now shows at
    // once: with 40 ms as the longest answer and a ping out for 900 ms, the result is 900 ms.
    if (!pending_.empty())
        longest = std::max(longest, Clock::now() - pending_.begin()->second);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

int ResponseWatch::answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

void ResponseWatch::work() {
    xcb_connection_t *c = connection_->xcb;
    quint32 sequence = 0;
    Clock::time_point nextPing = Clock::now();
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        if (now >= nextPing) {
            xcb_client_message_event_t ping{};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = xcb_window_t(window_);
            ping.type = connection_->protocols;
            ping.data.data32[0] = connection_->ping;
            ping.data.data32[1] = ++sequence; // the "timestamp" comes back as sent
            ping.data.data32[2] = xcb_window_t(window_);
            {
                std::lock_guard lock(mutex_);
                pending_.emplace(sequence, now);
            }
            xcb_send_event(c, 0, xcb_window_t(window_), XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&ping));
            xcb_flush(c);
            // Counted from this round's time, not from the missed deadline, so a late round is not
            // followed by a burst of pings.
            nextPing = now + interval_;
        }
        const auto untilNext =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now());
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        // The cast drops fractions: 0.6 ms left becomes 0, and without the added 1 the loop would
        // spin until the ping is due. The max keeps a passed deadline from turning negative, which
        // poll() takes as no time limit.
        poll(&descriptor, 1, int(std::max<long long>(untilNext.count(), 0)) + 1);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client, as these answers are: 161 becomes
            // 33, XCB_CLIENT_MESSAGE.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                // Answers for other windows can reach the root too, so the window id must match as
                // well.
                if (message->type == connection_->protocols &&
                    message->data.data32[0] == connection_->ping &&
                    message->data.data32[2] == xcb_window_t(window_)) {
                    const Clock::time_point arrived = Clock::now();
                    std::lock_guard lock(mutex_);
                    const auto sent = pending_.find(message->data.data32[1]);
                    if (sent != pending_.end()) {
                        longest_ = std::max(longest_, arrived - sent->second);
                        ++answered_;
                        pending_.erase(sent);
                    }
                }
            }
            std::free(event);
        }
        // An xcb connection does not recover from an error, so the worker ends.
        if (xcb_connection_has_error(c))
            return;
    }
}
