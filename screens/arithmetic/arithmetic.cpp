/*
 * Maps counting timers to ranges through one table, keeps their counts for the whole run, and
 * turns operand texts into an answer or a call to draw again.
 */
#include "arithmetic.h"

#include "numeric.h"

namespace arithmetic {

int rangeOfTimer(int timer) {
    for (int range = 0; range < kRangeCount; ++range)
        if (kRangeTimers[range].first == timer || kRangeTimers[range].second == timer)
            return range;
    return -1;
}

bool isFirstOperandTimer(int timer) {
    const int range = rangeOfTimer(timer);
    // The range is tested first, because the draw timer's -1 must not index the table.
    return range >= 0 && kRangeTimers[range].first == timer;
}

QString rangeBound(int range) {
    return QString::number(10 * (range + 1));
}

Counters &Counters::run() {
    static Counters counters;
    return counters;
}

std::int16_t Counters::increase(int timer) {
    std::int16_t &value = values_.at(timer);
    // Adding as unsigned avoids signed overflow: 32767 becomes 32768, which the cast back turns
    // into -32768.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value) + 1u);
    return value;
}

QString answerOf(Operation operation, const QString &first, const QString &second) {
    const double a = numericValue(first);
    const double b = numericValue(second);
    return numberText(operation == Operation::Subtraction ? a - b : a + b);
}

bool subtractionDrawsAgain(const QString &first, const QString &second) {
    const double a = numericValue(first);
    const double b = numericValue(second);
    return b > a || (b == a && !first.isEmpty() && !second.isEmpty());
}

} // namespace arithmetic
