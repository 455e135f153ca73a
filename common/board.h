#pragma once

#include "sound/cues.h"

#include <QRect>
#include <QString>
#include <Qt>

#include <vector>

// The rules of the board of number tiles and answer slots that the exercise
// screens share, apart from any widget. Tiles and slots are the elements of one
// control array, Label2: the tiles are the elements 0 to 49 and 51 to 100 and
// show the numbers 1 to 100; element 50 and, on some screens, the elements 101
// to 109 are the answer slots.
namespace board {

constexpr int kTileCount = 100;
constexpr int kFirstSlot = 50;

// Tile and slot looks shared by every screen.
constexpr double kTilePoints = 26.25;
constexpr double kTile100Points = 24;
constexpr double kSlotPoints = 26.25;
constexpr int kTileWidth = 615; // twips
constexpr int kTileHeight = 735;
constexpr int kColumnStep = 720;
constexpr int kRowStep = 840;

// One answer slot of a screen: its element and its place (twips).
struct SlotDesign {
    int element;
    QRect place;
};

// What a screen sets: the top-left corner of tile "1" (twips) and its slots.
struct BoardDesign {
    int x0;
    int y0;
    std::vector<SlotDesign> answerSlots;
};

// The number the tile element shows, or 0 when the element is no tile. Three
// rows of the board assign their elements to the numbers in another order.
int numberOfTile(int element);

// The tile element that shows the number (1 to 100), or -1.
int tileOfNumber(int number);

// Where the tile that shows `number` stands (twips): the numbers run right to
// left along each row, ten to a row, top to bottom.
QRect tilePlace(const BoardDesign &design, int number);

bool isTile(int element);
bool isSlot(const BoardDesign &design, int element);

// Whether a press of the button on the element starts a drag: only from a
// tile, for the left, right or middle button, but not the right button on
// tile "1" (element 0).
bool pressStartsDrag(int element, Qt::MouseButton button);

// The slot element of problem row 1 to 10 on the screens with ten rows
// (50, 101, ... 109), and back; 0 for an element that is no row's slot.
int slotOfRow(int row);
int rowOfSlot(int element);

// The judgement of an answer slot's text against its expected answer: the
// same characters in the same order, no conversion to numbers ("07", " 7" are
// not "7"). A slot that has just been emptied is not an answer at all, so an
// empty text is never judged: emptying a wrong answer, or emptying slots for a
// new problem, sounds nothing of its own.
enum class Verdict { NotAnAnswer, Right, Wrong };
Verdict judge(const QString &answer, const QString &expected);

// The cues that greet an answer: a right one and a wrong one.
inline const QString kRightCue = cues::rightAnswer();
inline const QString kWrongCue = cues::wrongAnswer();

} // namespace board
