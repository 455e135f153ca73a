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
class TableScreen : public ScreenWindow {
    Q_OBJECT
public:
    explicit TableScreen(QWidget *owner);

    // The board's design on this screen: its origin and the ten rows' slots.
    static board::BoardDesign boardDesign();

    // The handlers, in the order they are connected; setUp is the window's
    // loading.
    void setUp();
    // Choose table n (1 to 10), the click of its option button.
    void chooseTable(int n);
    void showOrHideProducts();
    void judgeAnswer(int index);
    void goBack();

    NumberBoard *board() const { return board_; }

private:
    // Each control's objectName is its name in the form's design, given here
    // beside it; each array is indexed by the number in the controls' names.
    ControlArray<QRadioButton> tableOptions; // Option1 ... Option10, table N
    QCheckBox *productsCheck;                // Check1, shows the products
    ControlArray<QLineEdit> factorBoxes;     // Text1 ... Text20, row k: Text(2k-1), Text(2k)
    ControlArray<QLabel> signLabels;         // Label1(0) ... Label1(19), "×" and "="
    ControlArray<BoardLabel> cells;          // Label2, the board's tiles and slots
    ControlArray<CaptionLabel> products;     // Label3 ... Label12, rows 1 to 10's products
    Shape *boardFrame;                       // Shape1
    Shape *optionStrip;                      // Shape2, behind the option buttons
    Shape *backPanel;                        // Shape3
    PictureButton *backButton;               // Command3
    MediaPlayer *cuePlayer;                  // MediaPlayer1

    NumberBoard *board_;
};
