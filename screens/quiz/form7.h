#pragma once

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
// shuffle timers roll on one shared counter, until the free-running Timer21
// stops them and works out the expected products; the child drags number tiles
// onto the rows' answer slots, each judged the moment it lands.
class Form7 : public ScreenWindow {
    Q_OBJECT
public:
    // The window is built afresh at every opening; the shuffle counter is the
    // screen's own and outlives it (by default the one the program keeps for
    // its whole run).
    explicit Form7(QWidget *owner, quiz::ShuffleCounter &counter = runCounter());

    // The shuffle counter that lasts the whole run.
    static quiz::ShuffleCounter &runCounter();

    // The factor boxes Label3 to Label22 and expected products Label23 to
    // Label32, by the number in their names.
    CaptionLabel *Label(int n) const { return labels_[n]; }
    // The shuffle timers Timer1 to Timer20; shuffle timer k drives Label(k + 2).
    ShuffleTimer *Timer(int k) const { return timers_[k]; }
    SwitchTimer *timer21() const { return Timer21; }
    NumberBoard *board() const { return board_; }

    // Problem row 1 to 10: its factor boxes, its expected product and its slot.
    static int rightFactorBox(int row);
    static int leftFactorBox(int row);
    static int expectedProduct(int row) { return 22 + row; }

    void Command1_Click();
    void Timer_Timer(int k);
    void Timer21_Timer();
    void Label2_Change(int index);
    void Command3_Click();

private:
    quiz::ShuffleCounter &counter_;
    ControlArray<CaptionLabel> labels_;
    ControlArray<QLabel> Label1;
    ControlArray<ShuffleTimer> timers_;
    NumberBoard *board_;
    Shape *Shape1;
    Shape *Shape2;
    PictureButton *Command1;
    PictureButton *Command3;
    SwitchTimer *Timer21;
    MediaPlayer *MediaPlayer1;
};
