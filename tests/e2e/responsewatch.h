#pragma once

#include "desktop.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

// How long a program keeps the desktop waiting: a thread of its own, with its
// own X connection, sends one of the program's windows a _NET_WM_PING every
// few milliseconds (as a window manager does to find a hung window) and times
// each answer. A Qt program answers on its user-interface thread, so while a
// handler holds that thread, or the program is busy fetching what was dropped
// on it, the answers wait: the longest wait is how long the screen was frozen.
class ResponseWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ResponseWatch(desktop::WindowId window,
                           std::chrono::milliseconds interval = std::chrono::milliseconds(5));
    ~ResponseWatch();
    ResponseWatch(const ResponseWatch &) = delete;
    ResponseWatch &operator=(const ResponseWatch &) = delete;

    // Whether the watch could reach the display at all.
    bool isWatching() const { return connected_; }
    // The longest any ping sent so far has waited for its answer; a ping
    // still unanswered counts with its age.
    std::chrono::milliseconds longestWait() const;
    // How many pings have been answered.
    int answered() const;

private:
    void work();

    const desktop::WindowId window_;
    const std::chrono::milliseconds interval_;
    struct Connection;
    Connection *connection_ = nullptr;
    bool connected_ = false;
    mutable std::mutex mutex_;
    std::map<quint32, Clock::time_point> pending_;
    Clock::duration longest_{};
    int answered_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
