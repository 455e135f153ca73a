/*
 * Builds a periodic timer from single shots, each aimed by the time since switch-on, so lateness
 * does not add up.
 */
#include "shuffletimer.h"

ShuffleTimer::ShuffleTimer(const QString &name, int intervalMs, int phaseMs, QObject *parent)
    : QObject(parent), interval_(intervalMs), phase_(phaseMs) {
    setObjectName(name);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ShuffleTimer::tick);
}

void ShuffleTimer::setOn(bool on) {
    if (!on) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        since_.start();
        timer_.start(phase_ + interval_);
    }
}

void ShuffleTimer::tick() {
    // The next tick on this timer's own timeline, skipping any it has missed.
    const qint64 along = since_.elapsed() - phase_;
    // With interval 100 and phase 30, a tick at 250 ms gives along 220 and next 300, so an 80 ms
    // wait.
    const qint64 next = (along / interval_ + 1) * interval_;
    // Restarted before the signal, so a slot that calls setOn(false) stops this shot too.
    timer_.start(static_cast<int>(next - along));
    emit timeout();
}
