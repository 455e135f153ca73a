/*
 * Formats numerals and reads the next one back to decide when counting stops.
 */
#include "countstate.h"

#include "numeric.h"

QString numeralText(double value) {
    const QString digits = plainDecimal(value);
    return digits.startsWith(u'-') ? digits : u' ' + digits;
}

bool countStopsAfter(double shown, double next, double end) {
    const double nextShown = numericValue(numeralText(next));
    // With end 2.5, shown 2 and next 3 stop.
    return shown == end || nextShown > end || nextShown == shown;
}
