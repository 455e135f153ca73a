#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A shuffle timer of the test screen: a periodic timer of the user-interface
// thread that the screen switches on and off. Twenty of them share one counter,
// and the variety of the problems comes from how their ticks interleave.
//
// Periodic timers of equal interval switched on together tick in lockstep, ten
// at a time in the same order: each round adds exactly ten to the counter,
// which wraps at ten, so every box would show the same number round after round
// and every test would ask the same ten problems. So each timer waits its own
// phase (a part of its interval) before its first interval, and keeps to its
// own timeline from then on: a tick that comes late (the thread was busy) is
// followed by the next one on time, where a plain periodic timer would restart
// its period from the late tick and fall into step with the others again.
class ShuffleTimer : public QObject {
    Q_OBJECT
public:
    ShuffleTimer(const QString &name, int intervalMs, int phaseMs, QObject *parent);

    // Switching on a timer that is already on leaves it as it is.
    void setOn(bool on);
    bool isOn() const { return timer_.isActive(); }
    int interval() const { return interval_; }
    int phase() const { return phase_; }

signals:
    void timeout();

private:
    void tick();

    const int interval_;
    const int phase_;
    QTimer timer_;
    QElapsedTimer since_; // since the timer was switched on
};
