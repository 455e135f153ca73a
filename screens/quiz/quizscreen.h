#pragma once

#include "testseam.h"

#include "captionlabel.h"
#include "controlarray.h"
#include "screenwindow.h"
#include "shuffle.h"
#include "shuffletimer.h"
#include "switchtimer.h"

#include <QLabel>

class MediaPlayer;
class NumberBoard;
class PictureButton;
class Shape;

// The multiplication-table test screen: ten problem rows whose factors twenty
// shuffle timers roll on one shared counter, until the free-running
// shuffle-end timer stops them and works out the expected products; the child
// drags number tiles onto the rows' answer slots, each judged the moment it
// lands.
class QuizScreen : public ScreenWindow {
    Q_OBJECT
public:
    // The window is built afresh at every opening; the shuffle counter is the
    // screen's own and outlives it (by default the one the program keeps for
    // its whole run).
    explicit QuizScreen(QWidget *owner, quiz::ShuffleCounter &counter = runCounter());

    // The shuffle counter that lasts the whole run.
    static quiz::ShuffleCounter &runCounter();

    // Problem row 1 to 10: the numbers in the names of its factor boxes
    // (Label3 to Label22) and of its expected product (Label23 to Label32).
    static int rightFactorBox(int row);
    static int leftFactorBox(int row);
    static int expectedProduct(int row) { return 22 + row; }

    // The shuffle button: opens and empties the answer slots, silences the
    // player, sets the shuffle timers rolling and clears the products.
    void startShuffle();
    // A tick of shuffle timer k (Timer1 to Timer20): its factor box, the label
    // numbered k + 2, shows the counter's next value.
    void rollFactor(int k);
    // A tick of the shuffle-end timer (Timer21): stops the shuffle timers and
    // works out each row's expected product from its factor boxes.
    void endShuffle();
    // A change of the board's element `index`: judges the answer in a slot.
    void judgeAnswer(int index);
    void goBack();

private:
    friend class TestSeam;
    NumberBoard *board() const { return board_; }

    quiz::ShuffleCounter &counter_;
    // Label3 ... Label22, by the numbers in their names; shuffle timer k rolls
    // factorBoxes[k + 2].
    ControlArray<CaptionLabel> factorBoxes;
    // Label23 ... Label32, hidden, by row.
    ControlArray<CaptionLabel> expectedProducts;
    ControlArray<QLabel> signLabels;          // Label1: each row's "×" and "="
    ControlArray<ShuffleTimer> shuffleTimers; // Timer1 ... Timer20, by their numbers
    NumberBoard *board_;
    Shape *boardBorder;           // Shape1
    Shape *buttonPanel;           // Shape2
    PictureButton *shuffleButton; // Command1
    PictureButton *backButton;    // Command3
    SwitchTimer *shuffleEndTimer; // Timer21
    MediaPlayer *player;          // MediaPlayer1
};
