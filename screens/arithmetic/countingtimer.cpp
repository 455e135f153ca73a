/*
 * Works out ticks from elapsed time only when asked.
 */
#include "countingtimer.h"

CountingTimer::CountingTimer(const QString &name, int intervalMs, QObject *parent)
    : QObject(parent), intervalMs_(intervalMs) {
    setObjectName(name);
}

void CountingTimer::setEnabled(bool enabled) {
    if (enabled && !enabled_) {
        since_.start();
        taken_ = 0;
    }
    enabled_ = enabled;
}

qint64 CountingTimer::takeTicks() {
    if (!enabled_)
        return 0;
    // Counting from the start keeps part periods: at 10 ms, calls at 25 and 41 ms return 2 and 2.
    const qint64 fallen = since_.elapsed() / intervalMs_;
    const qint64 ticks = fallen - taken_;
    taken_ = fallen;
    return ticks;
}
