#pragma once

#include "numberwords.h"

#include <QString>

namespace counting {

// The counting screen's timer periods. The count shows one number every two
// seconds; the sound gate looks at the sound switch ten times a second; the
// cells take the chosen picture twice a second.
constexpr int kCountIntervalMs = 2000;
constexpr int kSoundGateIntervalMs = 100;
constexpr int kPictureIntervalMs = 500;

} // namespace counting

// What the counting screen keeps outside its controls, for the whole run: the
// count fields and the word table. The window is built afresh at every
// opening; this outlives it.
struct CountState {
    double countValue = 0; // the number the next step shows
    double countStep = 0;
    double countEnd = 0;
    NumberWords numberWords;
};

// The numeral's text for a number: plain decimal with one leading blank when it
// is 0 or more (a minus sign takes that place otherwise): " 7", " 2.5", "-3".
QString numeralText(double value);

// Whether the count stops after the step that showed `shown`, the number about
// to be shown next being `next`: when the end is shown, when the next number
// would pass the end, or when it would show the same as this one (adding the
// step to a number that large changes nothing). The numbers are compared as
// the numeral shows them, so that the binary rounding of a fraction
// (0.1 + 3 is not 3.1) neither stops a count early nor lets it pass its end.
bool countStopsAfter(double shown, double next, double end);
