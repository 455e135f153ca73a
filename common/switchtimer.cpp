#include "switchtimer.h"

SwitchTimer::SwitchTimer(const QString &name, int intervalMs, bool enabled, QObject *parent)
    : QTimer(parent) {
    setObjectName(name);
    setInterval(intervalMs);
    // Coarse timers may fire up to 5% early or late: too loose for the fast
    // counting timers and for the splash, which must last its six seconds.
    setTimerType(Qt::PreciseTimer);
    if (enabled)
        start();
}

void SwitchTimer::setEnabled(bool enabled) {
    if (enabled && !isActive())
        start();
    else if (!enabled)
        stop();
}
