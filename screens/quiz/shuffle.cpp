/*
 * Counts the shuffle, times its ticks and multiplies the factors for the test screen.
 */
#include "shuffle.h"

#include "numeric.h"

namespace quiz {

QString ShuffleCounter::tick() {
    value_ = static_cast<qint16>(value_ + 1);
    const QString shown = QString::number(value_);
    if (numericValue(shown) == 10)
        value_ = 0;
    return shown;
}

int shuffleInterval(int k) {
    return k <= 10 ? kUpperRowsIntervalMs : kLowerRowsIntervalMs;
}

int shufflePhase(int k) {
    // Timer 3 waits 2 * 50 / 10 = 10 ms, timer 20 waits 63 ms.
    return (k - 1) % 10 * shuffleInterval(k) / 10;
}

QString productText(const QString &rightBox, const QString &leftBox) {
    return numberText(numericValue(rightBox) * numericValue(leftBox));
}

} // namespace quiz
