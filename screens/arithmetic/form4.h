#pragma once

#include "arithmetic.h"
#include "controlarray.h"
#include "countingtimer.h"
#include "screenwindow.h"
#include "switchtimer.h"

#include <QLabel>
#include <QRadioButton>

class CaptionLabel;
class ImageBox;
class MediaPlayer;
class NumberBoard;
class PictureButton;
class QFrame;
class Shape;

// The addition-and-subtraction screen. Two fast timers run the operands through
// the chosen range until the draw timer freezes them; the child drags the
// answer from the board of tiles onto the answer slot, and the screen answers
// with a face, a word and a sound.
class Form4 : public ScreenWindow {
    Q_OBJECT
public:
    // The counters outlive the window: by default those of the whole run.
    explicit Form4(QWidget *owner, arithmetic::Counters &counters = arithmetic::Counters::run());

    void Form_Load();
    // Option1 (addition) and Option2 (subtraction).
    void Operation_Click(int option);
    // Option3 to Option7, the ranges 1 to 10 ... 1 to 50.
    void Range_Click(int option);
    void Command2_Click();
    void Command1_Click();
    // A tick of Timer1 to Timer11 but Timer3: steps its operand.
    void Counting_Timer(int timer);
    void Timer3_Timer();
    void Label2_Change(int index);

    // Runs the ticks that the counting timers have brought since last time,
    // and so brings the operands up to date. Every handler that reads or
    // writes them does so first; while they run, a frame timer shows them.
    void catchUp();

    CountingTimer *countingTimer(int number) const { return Timer[number]; }
    SwitchTimer *drawTimer() const { return Timer3; }
    NumberBoard *board() const { return board_; }

private:
    // The range chosen (0 for 1 to 10 ... 4 for 1 to 50).
    int selectedRange() const;
    arithmetic::Operation operation() const;
    void clearFeedback();
    // The frame timer runs while a counting timer does.
    void showOperandsWhileCounting();
    // Whether a counting timer runs: the operands are being drawn.
    bool operandsRunning() const;

    arithmetic::Counters &counters_;

    Shape *Shape1;
    Shape *Shape2;
    Shape *Shape3;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QFrame *Frame1;
    ControlArray<QRadioButton> RangeOption; // Option3 ... Option7, by their numbers
    ControlArray<QLabel> Label7;
    CaptionLabel *Label3;
    CaptionLabel *Label6;
    ControlArray<CaptionLabel> Label1;
    CaptionLabel *Label4;
    CaptionLabel *Label5;
    ImageBox *Image1;
    ImageBox *Image2;
    PictureButton *Command2;
    PictureButton *Command1;
    MediaPlayer *MediaPlayer1;
    NumberBoard *board_;
    // The counting timers Timer1 ... Timer11 but Timer3, by their numbers.
    ControlArray<CountingTimer> Timer;
    SwitchTimer *Timer3;
    // How often the running operands are shown: the pace of a screen's
    // pictures, not of the counting.
    static constexpr int kFrameMs = 40;
    SwitchTimer *frame_;
};
