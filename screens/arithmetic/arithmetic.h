#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The rules of the addition-and-subtraction screen apart from its widgets: the
// counting timers that run the operands through a range, the counters they
// count on, and how a draw turns two operands into a problem.
namespace arithmetic {

constexpr int kRangeCount = 5;
constexpr int kFirstIntervalMs = 10;
constexpr int kSecondIntervalMs = 15;
constexpr int kDrawIntervalMs = 2500;
// How often the running operands are shown: the pace of a screen's pictures,
// not of the counting.
constexpr int kFrameIntervalMs = 40;
// Timer3 is the draw timer; the other ten of Timer1 to Timer11 count.
constexpr int kDrawTimer = 3;
constexpr int kTimerCount = 11;

// The two counting timers of a range (0 for 1 to 10, ... 4 for 1 to 50): the
// first operand's and the second's. Their numbers do not follow the ranges in
// order.
struct RangeTimers {
    int first;
    int second;
};
constexpr std::array<RangeTimers, kRangeCount> kRangeTimers{
    {{1, 2}, {5, 4}, {7, 6}, {9, 8}, {11, 10}}};

// The range of a counting timer, or -1 for the draw timer.
int rangeOfTimer(int timer);
bool isFirstOperandTimer(int timer);
// The last number of the range, as its operand label shows it: "10" ... "50".
QString rangeBound(int range);

// One counter for each counting timer, 16-bit as the screen has always counted.
// They belong to the run, not to a window: a screen opened again goes on
// counting from where the last one left off.
class Counters {
public:
    // The counters of the running program.
    static Counters &run();

    std::int16_t value(int timer) const { return values_.at(timer); }
    void set(int timer, std::int16_t value) { values_.at(timer) = value; }
    // Counts one up, wrapping round at the end of the 16-bit range.
    std::int16_t increase(int timer);

private:
    std::array<std::int16_t, kTimerCount + 1> values_{};
};

enum class Operation { None, Addition, Subtraction };

// The expected answer of the operands under the operation, as number text;
// empty operands count as 0.
QString answerOf(Operation operation, const QString &first, const QString &second);

// Whether a subtraction must be drawn again: its answer would be below 0, or
// 0 with both operands shown, for which there is no tile. Empty operands (the
// operation or range changed since Start) are left alone, and ask for "0".
bool subtractionDrawsAgain(const QString &first, const QString &second);

} // namespace arithmetic
