#pragma once

#include "commondialog.h"
#include "controlarray.h"
#include "countstate.h"
#include "screenwindow.h"

class CaptionLabel;
class ImageBox;
class MediaPlayer;
class PictureButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RoundedShape;
class SwitchTimer;

// Whether a picture file's name has one of the five endings the screen takes
// (".jpg", ".gif", ".wmf", ".ico", ".bmp"), in any letter case.
bool hasPictureEnding(const QString &fileName);

// The counting screen: counts from a start number to an end number, one number
// every two seconds, showing each as a numeral, in words and as that many
// pictures while a voice says it.
class CountingScreen : public ScreenWindow {
    Q_OBJECT
public:
    explicit CountingScreen(QWidget *owner);

    // The count fields and the word table, kept for the whole run.
    static CountState &state();

    static const QString kEnterStart;
    static const QString kEnterEnd;
    static const QString kWrongValue;      // the start box's, and start above end
    static const QString kWrongValueOfEnd; // the end box's: without the trailing blank
    static const QString kErrorTitle;
    static const QString kSoundOn;
    static const QString kSoundOff;
    static const QString kNotAPictureName;
    static const QString kPictureDialogTitle;
    static const QString kPictureFilter;
    // Our own messages for a file whose name passed but that cannot be shown.
    static const QString kPictureUnreadable;
    static const QString kPictureTooLarge;
    static const QString kPictureDamaged;

    void Form_Load();
    void Text1_Change();
    void Text2_Change();
    void Command1_Click();
    void Timer1_Timer();
    void Command3_Click();
    void Check1_Click();
    void Timer4_Timer();
    void Command4_Click();
    void Label1_Change();
    void Command2_Click();
    void Timer5_Timer();

    // The file-open dialog, for tests to look at what it holds.
    const CommonDialog &dialog() const { return cd; }

private:
    void showError(const QString &text);
    void limitBox(QLineEdit *box, const QString &message);

    RoundedShape *Shape1;
    RoundedShape *Shape2;
    RoundedShape *Shape3;
    RoundedShape *Shape4;
    RoundedShape *Shape5;
    QFrame *Frame1;
    QCheckBox *Check1;
    QLabel *Label3;
    QLabel *Label4;
    CaptionLabel *Label1;
    CaptionLabel *Label2;
    QLineEdit *Text1;
    QLineEdit *Text2;
    ControlArray<ImageBox> Image1;
    ImageBox *Image2;
    ImageBox *Image3;
    ImageBox *Image4;
    ImageBox *Image5;
    QLabel *Label5;
    QRadioButton *Option4;
    QRadioButton *Option5;
    QRadioButton *Option6;
    QRadioButton *Option7;
    QLabel *Label6;
    QPushButton *Command2;
    PictureButton *Command1;
    PictureButton *Command3;
    PictureButton *Command4;
    SwitchTimer *Timer1;
    SwitchTimer *Timer4;
    SwitchTimer *Timer5;
    MediaPlayer *MediaPlayer1;
    CommonDialog cd;
};
