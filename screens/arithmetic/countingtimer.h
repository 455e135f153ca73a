#pragma once

#include <QElapsedTimer>
#include <QObject>

// One of the screen's fast counting timers (10 and 15 ms). Waking the program
// a hundred and fifty times a second only to count would cost more than all
// the rest of the screen, so it does not wake it: it counts the ticks that
// its period has brought since it was switched on, and the screen takes them
// when it needs the count, in the order they fell. Switching on a timer that
// already runs leaves its phase untouched, as for every timer of the screens.
class CountingTimer : public QObject {
    Q_OBJECT
public:
    CountingTimer(const QString &name, int intervalMs, QObject *parent);

    int interval() const { return intervalMs_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The ticks that have fallen since they were last taken.
    qint64 takeTicks();

private:
    const int intervalMs_;
    bool enabled_ = false;
    QElapsedTimer since_;
    qint64 taken_ = 0;
};
