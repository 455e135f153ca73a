#pragma once

#include "board.h"
#include "controlarray.h"
#include "screenwindow.h"

class BoardLabel;
class CaptionLabel;
class MediaPlayer;
class NumberBoard;
class PictureButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Shape;

// The multiplication-table screen: the child chooses a table, and answers its
// ten problems by dragging number tiles onto the rows' answer slots.
class Form3 : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form3(QWidget *owner);

    // The board's design on this screen: its origin and the ten rows' slots.
    static board::BoardDesign boardDesign();

    void Form_Load();
    // The click of OptionN: choose table N (1 to 10).
    void Option_Click(int n);
    void Check1_Click();
    void Label2_Change(int index);
    void Command3_Click();

    NumberBoard *board() const { return board_; }

    // The design's controls, by the design's names; each array is indexed by
    // the number in the controls' names (Option1 ... Option10, Text1 ... Text20,
    // Label3 ... Label12, the expected products of rows 1 to 10).
    ControlArray<QRadioButton> Option;
    QCheckBox *Check1;
    ControlArray<QLineEdit> Text;
    ControlArray<QLabel> Label1;
    ControlArray<BoardLabel> Label2;
    ControlArray<CaptionLabel> Label;
    Shape *Shape1;
    Shape *Shape2;
    Shape *Shape3;
    PictureButton *Command3;
    MediaPlayer *MediaPlayer1;

private:
    NumberBoard *board_;
};
