#pragma once

#include "testseam.h"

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
class QButtonGroup;
class QFrame;
class Shape;

// The addition-and-subtraction screen. Two fast timers run the operands through
// the chosen range until the draw timer freezes them; the child drags the
// answer from the board of tiles onto the answer slot, and the screen answers
// with a face, a word and a sound.
class ArithmeticScreen : public ScreenWindow {
    Q_OBJECT
public:
    // The counters outlive the window: by default those of the whole run.
    explicit ArithmeticScreen(QWidget *owner,
                              arithmetic::Counters &counters = arithmetic::Counters::run());

    // The screen as it opens (Form_Load): no operation chosen.
    void setUp();
    // Option1 (addition, 1) or Option2 (subtraction, 2) clicked.
    void chooseOperation(int option);
    // One of Option3 to Option7 clicked, the ranges 1 to 10 ... 1 to 50.
    void chooseRange(int option);
    // The start button: runs the operands of the chosen range and the draw timer.
    void startDraw();
    void goBack();
    // A tick of one of the counting timers (Timer1 to Timer11 but Timer3):
    // steps its operand.
    void stepOperand(int timer);
    // A tick of the draw timer: freezes the operands into a problem, or lets
    // them run on to the next tick.
    void drawProblem();
    // A change of the board's element `index`: judges a dropped answer.
    void judgeAnswer(int index);

    // Runs the ticks that the counting timers have brought since last time,
    // and so brings the operands up to date. Every handler that reads or
    // writes them does so first; while they run, a frame timer shows them.
    void catchUp();

private:
    friend class TestSeam;
    NumberBoard *board() const { return board_; }

    // The range chosen (0 for 1 to 10 ... 4 for 1 to 50).
    int selectedRange() const;
    arithmetic::Operation operation() const;
    void clearFeedback();
    // The frame timer runs while a counting timer does.
    void showOperandsWhileCounting();
    // Whether a counting timer runs: the operands are being drawn.
    bool operandsRunning() const;

    arithmetic::Counters &counters_;

    Shape *boardBorder;                      // Shape1
    Shape *operationPanel;                   // Shape2
    Shape *buttonPanel;                      // Shape3
    QRadioButton *additionOption;            // Option1
    QRadioButton *subtractionOption;         // Option2
    QButtonGroup *operationGroup;            // Option1 and Option2
    QFrame *rangeFrame;                      // Frame1
    ControlArray<QRadioButton> rangeOptions; // Option3 ... Option7, by their numbers
    ControlArray<QLabel> rangeLabels;        // Label7
    CaptionLabel *firstOperand;              // Label3
    CaptionLabel *secondOperand;             // Label6
    ControlArray<CaptionLabel> signLabels;   // Label1: the operation's sign and "="
    CaptionLabel *expectedAnswer;            // Label4
    CaptionLabel *wordLabel;                 // Label5
    ImageBox *smilingFace;                   // Image1
    ImageBox *frowningFace;                  // Image2
    PictureButton *startButton;              // Command2
    PictureButton *backButton;               // Command1
    MediaPlayer *player;                     // MediaPlayer1
    NumberBoard *board_;
    // The counting timers Timer1 ... Timer11 but Timer3, by their numbers.
    ControlArray<CountingTimer> countingTimers;
    SwitchTimer *drawTimer; // Timer3
    // Shows the running operands (arithmetic::kFrameIntervalMs).
    SwitchTimer *frameTimer;
    // The operation (1, 2; 0 while none) and the range (3 to 7) last chosen: a
    // click on the option button already chosen changes nothing.
    int chosenOperation_ = 0;
    int chosenRange_ = 3;
};
