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

QString productText(const QString &rightBox, const QString &leftBox) {
    return numberText(numericValue(rightBox) * numericValue(leftBox));
}

} // namespace quiz
