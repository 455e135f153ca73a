#pragma once

#include <QString>
#include <QtGlobal>

// The arithmetic of the test screen, apart from its widgets.
namespace quiz {

// The one counter that the twenty shuffle timers share. Each tick of any of
// them takes the next value, 1 to 10 and round again, so what a factor box
// ends on depends only on how the ticks of all twenty interleave. The counter
// lives for the whole run: a reopened screen goes on from where it stood.
class ShuffleCounter {
public:
    // One shuffle tick: counts on, and returns the text the ticking timer's
    // factor box shows. Once a box shows 10 the counter starts again from 0.
    QString tick();

    qint16 value() const { return value_; }

private:
    qint16 value_ = 0;
};

// The periods of the test screen's timers. Shuffle timers 1 to 10 roll the
// factors of rows 1 to 5, timers 11 to 20 those of rows 6 to 10, a little
// slower. The shuffle-end timer (Timer21) runs from the window's creation on
// its own rhythm; each tick stops the shuffle timers and works out the
// products, so a shuffle lasts until its next tick, 0 to 2000 ms away.
constexpr int kUpperRowsIntervalMs = 50;
constexpr int kLowerRowsIntervalMs = 70;
constexpr int kShuffleEndIntervalMs = 2000;

// Shuffle timer k (1 to 20): its interval, kUpperRowsIntervalMs or
// kLowerRowsIntervalMs; each timer's phase, the wait before its first
// interval, spreads the ten timers of a group evenly over their interval.
int shuffleInterval(int k);
int shufflePhase(int k);

// A row's expected product from the texts of its two factor boxes, each read
// by its leading number (an empty box counts as 0), written as a number text.
QString productText(const QString &rightBox, const QString &leftBox);

} // namespace quiz
