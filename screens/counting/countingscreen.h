#pragma once

#include "testseam.h"

#include "commondialog.h"
#include "controlarray.h"
#include "countstate.h"
#include "pictureloader.h"
#include "screenwindow.h"

#include <QFutureWatcher>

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

// Whether a picture file's name has one of the endings the screen takes
// (".jpg", ".gif", ".wmf", ".ico", ".bmp", ".jpeg", ".png"), in any letter
// case.
bool hasPictureEnding(const QString &fileName);

// The counting screen: counts from a start number to an end number, one number
// every two seconds, showing each as a numeral, in words and as that many
// pictures while a voice says it.
class CountingScreen : public ScreenWindow {
    Q_OBJECT
public:
    explicit CountingScreen(QWidget *owner);
    ~CountingScreen() override;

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

    // The handlers, in the order they are connected; setUp is the window's
    // loading.
    void setUp();
    void startBoxChanged();
    void endBoxChanged();
    void startCounting();
    void showNextNumber();
    void stopCounting();
    void toggleSound();
    void silenceIfSoundOff();
    void goBack();
    void presentNumber();
    void pickPicture();
    void showChosenPicture();

private:
    friend class TestSeam;
    // The file-open dialog, and whether a chosen picture file is still being read.
    const CommonDialog &dialog() const { return fileDialog; }
    bool loadingPicture() const { return pictureLoad != nullptr; }

    void loadPicture(const QString &fileName);
    void pictureLoaded();
    void dropPictureLoad();
    void showError(const QString &text);
    void limitBox(QLineEdit *box, const QString &message);

    // Each control's objectName is its name in the form's design, given here
    // beside it.
    RoundedShape *cellsPanel;            // Shape1, behind the picture cells
    RoundedShape *numeralPanel;          // Shape2
    RoundedShape *wordPanel;             // Shape3
    RoundedShape *choicePanel;           // Shape4, behind the pictures to choose from
    RoundedShape *buttonPanel;           // Shape5
    QFrame *soundStrip;                  // Frame1, the strip at the top
    QCheckBox *soundCheck;               // Check1
    QLabel *startHeading;                // Label3
    QLabel *endHeading;                  // Label4
    CaptionLabel *numeral;               // Label1
    CaptionLabel *wordLabel;             // Label2, the number in words
    QLineEdit *startBox;                 // Text1
    QLineEdit *endBox;                   // Text2
    ControlArray<ImageBox> pictureCells; // Image1(0) to Image1(49)
    ImageBox *starPicture;               // Image2
    ImageBox *applePicture;              // Image3
    ImageBox *fishPicture;               // Image4
    ImageBox *ownPicture;                // Image5, the child's own picture
    QLabel *ownPictureFrame;             // Label5
    QRadioButton *starOption;            // Option4
    QRadioButton *appleOption;           // Option5
    QRadioButton *fishOption;            // Option6
    QRadioButton *ownOption;             // Option7
    QLabel *ownPictureCaption;           // Label6
    QPushButton *pictureButton;          // Command2, opens the file dialog
    PictureButton *startButton;          // Command1
    PictureButton *stopButton;           // Command3
    PictureButton *backButton;           // Command4
    SwitchTimer *countTimer;             // Timer1, one number a step
    SwitchTimer *soundGate;              // Timer4, silences the voice while the sound is off
    SwitchTimer *pictureTimer;           // Timer5, gives the cells the chosen picture
    MediaPlayer *voice;                  // MediaPlayer1
    CommonDialog fileDialog;             // cd, no control: the design named it so

    // The picture file being read away from the screen's thread, so that the
    // count goes on meanwhile; none when no file is being read.
    QFutureWatcher<pictureloader::Result> *pictureLoad = nullptr;
    // While the dialog is open a finished picture waits for it to close.
    bool choosingPicture = false;
    bool loadedWhileChoosing = false;
};
