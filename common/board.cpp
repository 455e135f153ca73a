/*
 * Answers questions about the board with functions that keep no state. Conversions between
 * elements and numbers look in a table of exceptions first and otherwise follow a simple rule that
 * steps over the slot at element 50. Both directions read the same table, so they stay inverse to
 * each other.
 */
#include "board.h"

#include <algorithm>
#include <array>

namespace board {

namespace {

// The rows whose elements show their numbers in another order: each entry
// pairs a number with the element that shows it.
struct Reordered {
    int number;
    int element;
};
// Each group covers the same values on both sides (73 to 78, 81 to 86, 91 to 98). An edit must
// keep that, or two tiles would show one number.
constexpr std::array<Reordered, 20> kReordered{{
    {73, 78}, {74, 77}, {75, 76}, {76, 75}, {77, 74}, {78, 73}, {81, 86},
    {82, 85}, {83, 84}, {84, 83}, {85, 82}, {86, 81}, {91, 93}, {92, 94},
    {93, 95}, {94, 96}, {95, 97}, {96, 98}, {97, 92}, {98, 91},
}};

} // namespace

bool isTile(int element) {
    return element >= 0 && element <= kTileCount && element != kFirstSlot;
}

int numberOfTile(int element) {
    if (!isTile(element))
        return 0;
    const auto it = std::find_if(kReordered.begin(), kReordered.end(),
                                 [element](const Reordered &r) { return r.element == element; });
    if (it != kReordered.end())
        return it->number;
    // Elements count from 0 up to the slot, so element 49 shows 50; the slot takes up one index,
    // so element 51 shows 51.
    return element < kFirstSlot ? element + 1 : element;
}

int tileOfNumber(int number) {
    if (number < 1 || number > kTileCount)
        return -1;
    const auto it = std::find_if(kReordered.begin(), kReordered.end(),
                                 [number](const Reordered &r) { return r.number == number; });
    if (it != kReordered.end())
        return it->element;
    // The reverse step: 50 gives element 49, 51 gives element 51.
    return number <= kFirstSlot ? number - 1 : number;
}

QRect tilePlace(const BoardDesign &design, int number) {
    // Number 23 falls in column 2, row 2, so it stands at x0 - 1440, y0 + 1680. The steps exceed
    // the tile size by 105 twips, which is the gap both ways.
    const int column = (number - 1) % 10;
    const int row = (number - 1) / 10;
    return {design.x0 - kColumnStep * column, design.y0 + kRowStep * row, kTileWidth, kTileHeight};
}

bool isSlot(const BoardDesign &design, int element) {
    return std::any_of(design.answerSlots.begin(), design.answerSlots.end(),
                       [element](const SlotDesign &slot) { return slot.element == element; });
}

bool pressStartsDrag(int element, Qt::MouseButton button) {
    if (!isTile(element))
        return false;
    switch (button) {
    case Qt::LeftButton:
    case Qt::MiddleButton:
        return true;
    case Qt::RightButton:
        return element != 0;
    default:
        return false;
    }
}

int slotOfRow(int row) {
    if (row == 1)
        return kFirstSlot;
    // Row 2 gives 101 and row 10 gives 109. The 0 returned for other rows is also the element of
    // tile "1", so callers must test for it before using it as an element.
    if (row >= 2 && row <= 10)
        return 99 + row;
    return 0;
}

int rowOfSlot(int element) {
    if (element == kFirstSlot)
        return 1;
    if (element >= 101 && element <= 109)
        return element - 99;
    return 0;
}

Verdict judge(const QString &answer, const QString &expected) {
    if (answer.isEmpty())
        return Verdict::NotAnAnswer;
    return answer == expected ? Verdict::Right : Verdict::Wrong;
}

} // namespace board
