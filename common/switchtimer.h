#pragma once

#include <QTimer>

// A periodic timer that the screens switch on and off. Switching on a timer
// that already runs leaves it running, with its phase untouched (QTimer::start()
// would restart the period).
class SwitchTimer : public QTimer {
    Q_OBJECT
public:
    SwitchTimer(const QString &name, int intervalMs, bool enabled, QObject *parent);

    void setEnabled(bool enabled);
    bool isEnabled() const { return isActive(); }
};
