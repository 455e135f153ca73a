#include "countingscreen.h"

#include "captionlabel.h"
#include "imagebox.h"
#include "look.h"
#include "messagebox.h"
#include "numeric.h"
#include "picturebutton.h"
#include "pictureloader.h"
#include "pictures.h"
#include "roundedshape.h"
#include "sound/cues.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "twips.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

const QString CountingScreen::kEnterStart = QStringLiteral("أدخل بداية العدد ");
const QString CountingScreen::kEnterEnd = QStringLiteral("أدخل نهاية العدد ");
const QString CountingScreen::kWrongValue = QStringLiteral("أدخلت قيمة خاطئة ");
const QString CountingScreen::kWrongValueOfEnd = QStringLiteral("أدخلت قيمة خاطئة");
const QString CountingScreen::kErrorTitle = QStringLiteral("خطأ");
const QString CountingScreen::kSoundOn = QStringLiteral("تشغيل الصوت");
const QString CountingScreen::kSoundOff = QStringLiteral("إيقاف الصوت");
const QString CountingScreen::kNotAPictureName = QStringLiteral("لقد اخترت ملفا غير صالح");
const QString CountingScreen::kPictureDialogTitle = QStringLiteral("اختر ملف صورة");
const QString CountingScreen::kPictureFilter =
    QStringLiteral("pictures(*.bmp;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.png)|"
                   "*.bmp;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.png");
// In words a child or a parent can act on.
const QString CountingScreen::kPictureUnreadable =
    QStringLiteral("لم نستطع فتح هذا الملف. اختر صورة أخرى.");
const QString CountingScreen::kPictureTooLarge =
    QStringLiteral("هذه الصورة كبيرة جدا. اختر صورة أصغر منها.");
const QString CountingScreen::kPictureDamaged =
    QStringLiteral("لا يمكن عرض هذه الصورة، فقد يكون الملف تالفا. اختر صورة أخرى.");

namespace {

const QColor kStripColour{0x80, 0x00, 0x00};
const QColor kSwitchTextColour{0xff, 0xff, 0x00};
const QColor kWhite{0xff, 0xff, 0xff};

constexpr int kCells = 50;
constexpr double kNumeralPoints = 120;
constexpr int kLargestShown = 50;
// Pixels between the ink of the own picture's caption and the edges of its
// box: its margin, and room for the ink's smoothed edges, which the font's
// measure of the ink leaves out, and for its rounding at any scale.
constexpr int kCaptionInkClearance = 3;

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(81, u' ') + QStringLiteral("تعلم الأعداد");
    d.clientSize = twipsSize(12000, 9270);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

// Cell i of the picture grid: six a row, from the right, rows from the top.
QRect cellPlace(int i) {
    const int row = i / 6;
    const int column = i % 6;
    return twipsRect(5280 - 960 * column, 720 + 720 * row, 705, 585);
}

// The window's background colour: what the desktop gives text fields (white).
QColor systemWindowBackground() {
    return QPalette().color(QPalette::Base);
}

// The message for a picture file whose name passed but that could not be
// shown.
QString refusalMessage(pictureloader::Refusal refusal) {
    using pictureloader::Refusal;
    switch (refusal) {
    case Refusal::Unreadable:
        return CountingScreen::kPictureUnreadable;
    case Refusal::TooLarge:
        return CountingScreen::kPictureTooLarge;
    case Refusal::UnknownFormat:
    case Refusal::Damaged:
    case Refusal::None:
        break;
    }
    return CountingScreen::kPictureDamaged;
}

// The largest size, up to the font's own, at which the text fits the width.
QFont fittingFont(QFont font, const QString &text, int width) {
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance > width && advance > 0)
        font.setPixelSize(std::max(6, font.pixelSize() * width / advance));
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QLabel *makeLabel(const QString &name, const QString &caption, const QRect &place,
                  QWidget *parent) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    // Labels lie beneath the boxes and buttons that overlap them and never
    // take a click from them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

CaptionLabel *makeCaptionLabel(const QString &name, const QRect &place, double points,
                               QWidget *parent) {
    auto *label = new CaptionLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setFont(look::arabicFont(points));
    label->setAlignment(Qt::AlignCenter);
    label->setLayoutDirection(Qt::RightToLeft);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLineEdit *makeNumberBox(const QString &name, const QRect &place, QWidget *parent) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setFont(look::sansFont(13.5));
    box->setAlignment(Qt::AlignCenter);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

// An option button without a caption that takes a click anywhere in its
// place, not only on its small round indicator: a child aims at the whole
// button under the picture.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

QRadioButton *makeOption(const QString &name, const QRect &place, QWidget *parent) {
    auto *option = new OptionButton(parent);
    option->setObjectName(name);
    option->setGeometry(place);
    option->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(option, look::kWindowColour);
    return option;
}

} // namespace

CountState &CountingScreen::state() {
    static CountState screen;
    return screen;
}

CountingScreen::CountingScreen(QWidget *owner)
    : ScreenWindow(QStringLiteral("Form5"), design(), owner) {
    // The panels come first, so that they lie behind the controls they hold.
    cellsPanel = new RoundedShape(QStringLiteral("Shape1"), twipsRect(120, 600, 6135, 6735),
                                  look::kPanelColour, kWhite, 6, this);
    numeralPanel = new RoundedShape(QStringLiteral("Shape2"), twipsRect(6480, 3720, 5295, 2655),
                                    systemWindowBackground(), look::kPanelColour, 5, this);
    wordPanel = new RoundedShape(QStringLiteral("Shape3"), twipsRect(6480, 6480, 5415, 2655),
                                 systemWindowBackground(), look::kPanelColour, 5, this);
    choicePanel = new RoundedShape(QStringLiteral("Shape4"), twipsRect(6840, 600, 5055, 2175),
                                   std::nullopt, look::kPanelColour, 5, this);
    buttonPanel = new RoundedShape(QStringLiteral("Shape5"), twipsRect(480, 7560, 5415, 1575),
                                   look::kPanelColour, kWhite, 7, this);

    soundStrip = new QFrame(this);
    soundStrip->setObjectName(QStringLiteral("Frame1"));
    soundStrip->setGeometry(twipsRect(0, 0, 12015, 495));
    look::setBackground(soundStrip, kStripColour);
    soundCheck = new QCheckBox(kSoundOn, soundStrip);
    soundCheck->setObjectName(QStringLiteral("Check1"));
    soundCheck->setGeometry(twipsRect(120, 120, 1575, 255));
    // Right to left puts the box at the right of its caption.
    soundCheck->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(soundCheck, kStripColour);
    look::setTextColour(soundCheck, kSwitchTextColour);
    // The box holds either of its two captions whole, its tick box staying
    // at its right.
    soundCheck->setText(kSoundOff);
    look::holdCaption(soundCheck);
    soundCheck->setText(kSoundOn);
    look::holdCaption(soundCheck);
    soundCheck->setChecked(true);

    startHeading = makeLabel(QStringLiteral("Label3"), QStringLiteral("بداية العد"),
                             twipsRect(9720, 2880, 855, 615), this);
    endHeading = makeLabel(QStringLiteral("Label4"), QStringLiteral("نهاية العد"),
                           twipsRect(8160, 2880, 855, 735), this);
    for (QLabel *heading : {startHeading, endHeading}) {
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        heading->setWordWrap(true);
        look::setBackground(heading, look::kWindowColour);
    }

    numeral = makeCaptionLabel(QStringLiteral("Label1"), twipsRect(6960, 3360, 4455, 2775),
                               kNumeralPoints, this);
    // A numeral such as " 12.5" stays on one line, blank and all. The font's
    // line is taller than the label: aligned at the top, the digits sit in
    // the middle of their panel.
    numeral->setWordWrap(false);
    numeral->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wordLabel =
        makeCaptionLabel(QStringLiteral("Label2"), twipsRect(6600, 6600, 5295, 2295), 48, this);
    wordLabel->setWordWrap(true);

    startBox = makeNumberBox(QStringLiteral("Text1"), twipsRect(9840, 3120, 615, 450), this);
    endBox = makeNumberBox(QStringLiteral("Text2"), twipsRect(8280, 3120, 615, 465), this);
    // At the sans-serif role's size a heading no longer fits its box on one
    // line, and its second line would lie under its number box: it widens
    // about its middle to hold the caption on one line, and rises until that
    // line stands whole above the box.
    for (QLabel *heading : {startHeading, endHeading}) {
        const QSize line = heading->fontMetrics().size(0, heading->text()) + QSize(4, 0);
        QRect place = heading->geometry();
        const int wider = std::max(0, line.width() - place.width());
        place.adjust(-wider / 2, 0, wider - wider / 2, 0);
        place.setTop(std::min(place.top(), startBox->y() - line.height()));
        heading->setGeometry(place);
    }

    starPicture = new ImageBox(QStringLiteral("Image2"), twipsRect(10680, 720, 1095, 975), this);
    applePicture = new ImageBox(QStringLiteral("Image3"), twipsRect(9480, 720, 1095, 855), this);
    fishPicture = new ImageBox(QStringLiteral("Image4"), twipsRect(8280, 720, 1095, 855), this);
    ownPicture = new ImageBox(QStringLiteral("Image5"), twipsRect(7080, 720, 1095, 855), this);
    starPicture->setPicture(pictures::kStar);
    applePicture->setPicture(pictures::kApple);
    fishPicture->setPicture(pictures::kFish);
    ownPictureFrame =
        makeLabel(QStringLiteral("Label5"), QString(), twipsRect(7080, 720, 1065, 855), this);
    ownPictureFrame->setFrameShape(QFrame::Box);
    ownPictureFrame->setLineWidth(1);

    for (int i = 0; i < kCells; ++i) {
        auto *cell = new ImageBox(controlName(QStringLiteral("Image1"), i), cellPlace(i), this);
        cell->setPicture(applePicture->picture());
        cell->hide();
        pictureCells.insert(i, cell);
    }

    starOption = makeOption(QStringLiteral("Option4"), twipsRect(11040, 1680, 255, 255), this);
    appleOption = makeOption(QStringLiteral("Option5"), twipsRect(9840, 1680, 375, 255), this);
    fishOption = makeOption(QStringLiteral("Option6"), twipsRect(8640, 1680, 375, 255), this);
    ownOption = makeOption(QStringLiteral("Option7"), twipsRect(7200, 1680, 495, 255), this);
    appleOption->setChecked(true);

    ownPictureCaption = makeLabel(QStringLiteral("Label6"), QStringLiteral("صورة شخصية"),
                                  twipsRect(7080, 1920, 975, 255), this);
    ownPictureCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ownPictureCaption->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(ownPictureCaption, look::kWindowColour);
    // Drawn smaller to fit its box, the caption would lose its dots: the box
    // grows instead. Its margin keeps the ink, which reaches past the
    // letters' advance, inside.
    ownPictureCaption->setMargin(2);
    const int pictureMiddle = ownPictureCaption->geometry().center().x();
    look::holdCaption(ownPictureCaption);
    // Centred under its picture, and clear of the choice panel's border (5
    // pixels wide), which its filled box would otherwise hide.
    const int insidePanel = choicePanel->geometry().left() + 5 + 1;
    ownPictureCaption->move(std::max(insidePanel, pictureMiddle - ownPictureCaption->width() / 2),
                            ownPictureCaption->y());
    // As tall as its letters' ink rather than the font's line, which leaves
    // far more room above and below them: it stands just under the option
    // buttons, and so hides none of their circles, and the picture button
    // below it moves down to clear its dots.
    QRect captionPlace = ownPictureCaption->geometry();
    captionPlace.setTop(ownOption->geometry().bottom() + 1);
    captionPlace.setHeight(
        ownPictureCaption->fontMetrics().tightBoundingRect(ownPictureCaption->text()).height() +
        2 * kCaptionInkClearance);
    ownPictureCaption->setGeometry(captionPlace);

    pictureButton = new QPushButton(QStringLiteral("اختيار صورة"), this);
    pictureButton->setObjectName(QStringLiteral("Command2"));
    pictureButton->setGeometry(twipsRect(6960, 2160, 1215, 375));
    pictureButton->move(pictureButton->x(),
                        std::max(pictureButton->y(), ownPictureCaption->geometry().bottom() + 1));
    pictureButton->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(pictureButton, look::kPanelColour);

    startButton = new PictureButton(QStringLiteral("Command1"), QStringLiteral("بـــــدء الــعــد"),
                                    pictures::kStartCounting, twipsRect(4200, 7920, 1575, 855),
                                    look::kWindowColour, this);
    stopButton = new PictureButton(QStringLiteral("Command3"), QStringLiteral("توقف العد"),
                                   pictures::kStopCounting, twipsRect(2400, 7920, 1575, 855),
                                   look::kWindowColour, this);
    backButton = new PictureButton(QStringLiteral("Command4"), QStringLiteral("رجــــــــوع"),
                                   pictures::kBack, twipsRect(600, 7920, 1575, 855),
                                   look::kWindowColour, this);
    // This button reads left to right, unlike the rest of the window.
    backButton->setLayoutDirection(Qt::LeftToRight);

    countTimer = new SwitchTimer(QStringLiteral("Timer1"), counting::kCountIntervalMs, false, this);
    soundGate =
        new SwitchTimer(QStringLiteral("Timer4"), counting::kSoundGateIntervalMs, false, this);
    pictureTimer =
        new SwitchTimer(QStringLiteral("Timer5"), counting::kPictureIntervalMs, true, this);
    voice = new MediaPlayer(this);

    connect(startBox, &QLineEdit::textChanged, this, &CountingScreen::startBoxChanged);
    connect(endBox, &QLineEdit::textChanged, this, &CountingScreen::endBoxChanged);
    connect(startButton, &QAbstractButton::clicked, this, &CountingScreen::startCounting);
    connect(countTimer, &QTimer::timeout, this, &CountingScreen::showNextNumber);
    connect(stopButton, &QAbstractButton::clicked, this, &CountingScreen::stopCounting);
    connect(soundCheck, &QAbstractButton::clicked, this, &CountingScreen::toggleSound);
    connect(soundGate, &QTimer::timeout, this, &CountingScreen::silenceIfSoundOff);
    connect(backButton, &QAbstractButton::clicked, this, &CountingScreen::goBack);
    connect(numeral, &CaptionLabel::change, this, &CountingScreen::presentNumber);
    connect(pictureButton, &QAbstractButton::clicked, this, &CountingScreen::pickPicture);
    connect(pictureTimer, &QTimer::timeout, this, &CountingScreen::showChosenPicture);

    setUp();
}

CountingScreen::~CountingScreen() {
    // A picture still being read is left to its thread, and its result to
    // nobody.
    dropPictureLoad();
}

void CountingScreen::setUp() {
    state().numberWords = numberWordTable();
}

void CountingScreen::showError(const QString &text) {
    showMessage(this, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton,
                kErrorTitle);
}

void CountingScreen::limitBox(QLineEdit *box, const QString &message) {
    if (numericValue(box->text()) > kLargestShown) {
        showError(message);
        // Emptying the box changes its text once more; the empty text reads as
        // 0 and passes.
        box->setText(QString());
    }
}

void CountingScreen::startBoxChanged() {
    limitBox(startBox, kWrongValue);
}

void CountingScreen::endBoxChanged() {
    limitBox(endBox, kWrongValueOfEnd);
}

void CountingScreen::startCounting() {
    // The sound gate runs from any press on, whatever the boxes hold.
    soundGate->setEnabled(true);
    for (const int i : pictureCells.indices())
        pictureCells[i]->hide();
    if (startBox->text().isEmpty()) {
        showError(kEnterStart);
        numeral->setCaption(QString());
        wordLabel->setCaption(QString());
        countTimer->setEnabled(false);
        return;
    }
    if (endBox->text().isEmpty()) {
        showError(kEnterEnd);
        numeral->setCaption(QString());
        wordLabel->setCaption(QString());
        countTimer->setEnabled(false);
        return;
    }
    const double start = numericValue(startBox->text());
    const double end = numericValue(endBox->text());
    // A start or end too large for a number ("-1e400") cannot be counted from
    // or to: it is answered like a start above the end.
    if (!std::isfinite(start) || !std::isfinite(end) || start > end) {
        showError(kWrongValue);
        startBox->setText(QString());
        endBox->setText(QString());
        return;
    }
    CountState &count = state();
    count.countStep = 1;
    count.countValue = start;
    count.countEnd = end;
    countTimer->setEnabled(true);
}

void CountingScreen::showNextNumber() {
    CountState &count = state();
    const QString text = numeralText(count.countValue);
    // A numeral too wide for its label at the design's size (" 12.5", a long
    // negative number) is drawn smaller rather than cut off.
    numeral->setFont(fittingFont(look::arabicFont(kNumeralPoints), text, numeral->width()));
    // The first number of a run may be the one still shown from the run
    // before: the caption does not change then, but the number is presented
    // again, cells and voice included.
    if (numeral->caption() == text)
        presentNumber();
    else
        numeral->setCaption(text);
    count.countValue += count.countStep;
    if (countStopsAfter(numericValue(numeral->caption()), count.countValue, count.countEnd))
        countTimer->setEnabled(false);
}

void CountingScreen::stopCounting() {
    countTimer->setEnabled(false);
    soundGate->setEnabled(false);
}

void CountingScreen::toggleSound() {
    soundCheck->setText(soundCheck->isChecked() ? kSoundOn : kSoundOff);
}

void CountingScreen::silenceIfSoundOff() {
    if (!soundCheck->isChecked())
        voice->stop();
}

void CountingScreen::goBack() {
    // Nothing of this screen's shows after it has gone.
    dropPictureLoad();
    back();
}

void CountingScreen::presentNumber() {
    const QString shown = numeral->caption();
    // The empty numeral of the start button's error branches presents
    // nothing; " 0" is a number and empties the words.
    if (shown.trimmed().isEmpty())
        return;
    const double x = numericValue(shown);
    wordLabel->setCaption(wordsFor(state().numberWords, x));
    if (x >= 1 && x <= kCells && std::trunc(x) == x) {
        const int n = static_cast<int>(x);
        for (int i = 0; i < n; ++i)
            pictureCells[i]->show();
        voice->play(cues::number(n));
    }
}

bool hasPictureEnding(const QString &fileName) {
    // A parent's own photos come as ".jpeg" and ".png" too. The ending only
    // lets a file through: its content decides how it is read.
    static const std::array<QLatin1String, 7> endings = {
        QLatin1String(".jpg"), QLatin1String(".gif"),  QLatin1String(".wmf"), QLatin1String(".ico"),
        QLatin1String(".bmp"), QLatin1String(".jpeg"), QLatin1String(".png"),
    };
    for (const QLatin1String ending : endings)
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

void CountingScreen::pickPicture() {
    fileDialog.DialogTitle = kPictureDialogTitle;
    fileDialog.Filter = kPictureFilter;
    choosingPicture = true;
    const bool confirmed = fileDialog.ShowOpen(this);
    choosingPicture = false;
    if (!confirmed) {
        // A cancel leaves the picture, the grid and the screen as they were;
        // a picture chosen earlier that was read meanwhile is shown now.
        if (loadedWhileChoosing)
            pictureLoaded();
        return;
    }
    // The new choice replaces a picture still being read.
    dropPictureLoad();
    const QString fileName = fileDialog.FileName;
    if (!hasPictureEnding(fileName)) {
        showMessage(this, kNotAPictureName, QMessageBox::Warning);
        return;
    }
    loadPicture(fileName);
}

void CountingScreen::loadPicture(const QString &fileName) {
    // The loader makes only QImages, which any thread may; the picture box
    // takes the image on this thread once it is read.
    pictureLoad = new QFutureWatcher<pictureloader::Result>(this);
    connect(pictureLoad, &QFutureWatcherBase::finished, this, &CountingScreen::pictureLoaded);
    setCursor(Qt::BusyCursor);
    auto promise = std::make_shared<QPromise<pictureloader::Result>>();
    pictureLoad->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, fileName] {
        if (!promise->isCanceled())
            promise->addResult(pictureloader::loadPicture(fileName));
        promise->finish();
    });
}

void CountingScreen::pictureLoaded() {
    if (!pictureLoad)
        return;
    if (choosingPicture) {
        loadedWhileChoosing = true;
        return;
    }
    if (pictureLoad->future().resultCount() == 0) {
        dropPictureLoad();
        return;
    }
    const pictureloader::Result loaded = pictureLoad->result();
    dropPictureLoad();
    if (!loaded.ok()) {
        // The own picture keeps the picture it had.
        showMessage(this, refusalMessage(loaded.refusal), QMessageBox::Warning);
        return;
    }
    ownPicture->setImage(loaded.image);
}

void CountingScreen::dropPictureLoad() {
    loadedWhileChoosing = false;
    if (!pictureLoad)
        return;
    pictureLoad->disconnect(this);
    // A read not yet begun never begins; one under way runs to its end on
    // its own thread.
    pictureLoad->cancel();
    pictureLoad->deleteLater();
    pictureLoad = nullptr;
    unsetCursor();
}

void CountingScreen::showChosenPicture() {
    const std::array<std::pair<QRadioButton *, ImageBox *>, 4> choices = {{
        {starOption, starPicture},
        {appleOption, applePicture},
        {fishOption, fishPicture},
        {ownOption, ownPicture},
    }};
    for (const auto &[option, image] : choices) {
        if (!option->isChecked())
            continue;
        // Every cell shares the one picture; a cell given the picture it
        // already shows does not repaint, so an unchanged choice costs nothing.
        const Picture &picture = image->picture();
        for (const int i : pictureCells.indices())
            pictureCells[i]->setPicture(picture);
        return;
    }
}
