#include "form5.h"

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
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <cmath>

const QString Form5::kEnterStart = QStringLiteral("أدخل بداية العدد ");
const QString Form5::kEnterEnd = QStringLiteral("أدخل نهاية العدد ");
const QString Form5::kWrongValue = QStringLiteral("أدخلت قيمة خاطئة ");
const QString Form5::kWrongValueOfEnd = QStringLiteral("أدخلت قيمة خاطئة");
const QString Form5::kErrorTitle = QStringLiteral("خطأ");
const QString Form5::kSoundOn = QStringLiteral("تشغيل الصوت");
const QString Form5::kSoundOff = QStringLiteral("إيقاف الصوت");
const QString Form5::kNotAPictureName = QStringLiteral("لقد اخترت ملفا غير صالح");
const QString Form5::kPictureDialogTitle = QStringLiteral("اختر ملف صورة");
const QString Form5::kPictureFilter =
    QStringLiteral("pictures(*.bmp;*.ico;*.wmf;*.gif;*.jpg)|*.bmp;*.ico;*.wmf;*.gif;*.jpg");
// In words a child or a parent can act on.
const QString Form5::kPictureUnreadable = QStringLiteral("لم نستطع فتح هذا الملف. اختر صورة أخرى.");
const QString Form5::kPictureTooLarge =
    QStringLiteral("هذه الصورة كبيرة جدا. اختر صورة أصغر منها.");
const QString Form5::kPictureDamaged =
    QStringLiteral("لا يمكن عرض هذه الصورة، فقد يكون الملف تالفا. اختر صورة أخرى.");

namespace {

const QColor kStripColour{0x80, 0x00, 0x00};
const QColor kSwitchTextColour{0xff, 0xff, 0x00};
const QColor kWhite{0xff, 0xff, 0xff};

constexpr int kCells = 50;
constexpr double kNumeralPoints = 120;
constexpr int kLargestShown = 50;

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
        return Form5::kPictureUnreadable;
    case Refusal::TooLarge:
        return Form5::kPictureTooLarge;
    case Refusal::UnknownFormat:
    case Refusal::Damaged:
    case Refusal::None:
        break;
    }
    return Form5::kPictureDamaged;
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

CountState &Form5::state() {
    static CountState screen;
    return screen;
}

Form5::Form5(QWidget *owner) : ScreenWindow(QStringLiteral("Form5"), design(), owner) {
    // The panels come first, so that they lie behind the controls they hold.
    Shape1 = new RoundedShape(QStringLiteral("Shape1"), twipsRect(120, 600, 6135, 6735),
                              look::kPanelColour, kWhite, 6, this);
    Shape2 = new RoundedShape(QStringLiteral("Shape2"), twipsRect(6480, 3720, 5295, 2655),
                              systemWindowBackground(), look::kPanelColour, 5, this);
    Shape3 = new RoundedShape(QStringLiteral("Shape3"), twipsRect(6480, 6480, 5415, 2655),
                              systemWindowBackground(), look::kPanelColour, 5, this);
    Shape4 = new RoundedShape(QStringLiteral("Shape4"), twipsRect(6840, 600, 5055, 2175),
                              std::nullopt, look::kPanelColour, 5, this);
    Shape5 = new RoundedShape(QStringLiteral("Shape5"), twipsRect(480, 7560, 5415, 1575),
                              look::kPanelColour, kWhite, 7, this);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(0, 0, 12015, 495));
    look::setBackground(Frame1, kStripColour);
    Check1 = new QCheckBox(kSoundOn, Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipsRect(120, 120, 1575, 255));
    // Right to left puts the box at the right of its caption.
    Check1->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(Check1, kStripColour);
    look::setTextColour(Check1, kSwitchTextColour);
    Check1->setChecked(true);

    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("بداية العد"),
                       twipsRect(9720, 2880, 855, 615), this);
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("نهاية العد"),
                       twipsRect(8160, 2880, 855, 735), this);
    for (QLabel *heading : {Label3, Label4}) {
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        heading->setWordWrap(true);
        look::setBackground(heading, look::kWindowColour);
    }

    Label1 = makeCaptionLabel(QStringLiteral("Label1"), twipsRect(6960, 3360, 4455, 2775),
                              kNumeralPoints, this);
    // A numeral such as " 12.5" stays on one line, blank and all. The font's
    // line is taller than the label: aligned at the top, the digits sit in
    // the middle of their panel.
    Label1->setWordWrap(false);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2 =
        makeCaptionLabel(QStringLiteral("Label2"), twipsRect(6600, 6600, 5295, 2295), 48, this);
    Label2->setWordWrap(true);

    Text1 = makeNumberBox(QStringLiteral("Text1"), twipsRect(9840, 3120, 615, 450), this);
    Text2 = makeNumberBox(QStringLiteral("Text2"), twipsRect(8280, 3120, 615, 465), this);

    Image2 = new ImageBox(QStringLiteral("Image2"), twipsRect(10680, 720, 1095, 975), this);
    Image3 = new ImageBox(QStringLiteral("Image3"), twipsRect(9480, 720, 1095, 855), this);
    Image4 = new ImageBox(QStringLiteral("Image4"), twipsRect(8280, 720, 1095, 855), this);
    Image5 = new ImageBox(QStringLiteral("Image5"), twipsRect(7080, 720, 1095, 855), this);
    Image2->setPicture(pictures::kStar);
    Image3->setPicture(pictures::kApple);
    Image4->setPicture(pictures::kFish);
    Label5 = makeLabel(QStringLiteral("Label5"), QString(), twipsRect(7080, 720, 1065, 855), this);
    Label5->setFrameShape(QFrame::Box);
    Label5->setLineWidth(1);

    for (int i = 0; i < kCells; ++i) {
        auto *cell = new ImageBox(controlName(QStringLiteral("Image1"), i), cellPlace(i), this);
        cell->setPicture(Image3->picture());
        cell->hide();
        Image1.insert(i, cell);
    }

    Option4 = makeOption(QStringLiteral("Option4"), twipsRect(11040, 1680, 255, 255), this);
    Option5 = makeOption(QStringLiteral("Option5"), twipsRect(9840, 1680, 375, 255), this);
    Option6 = makeOption(QStringLiteral("Option6"), twipsRect(8640, 1680, 375, 255), this);
    Option7 = makeOption(QStringLiteral("Option7"), twipsRect(7200, 1680, 495, 255), this);
    Option5->setChecked(true);

    Label6 = makeLabel(QStringLiteral("Label6"), QStringLiteral("صورة شخصية"),
                       twipsRect(7080, 1920, 975, 255), this);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label6->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(Label6, look::kWindowColour);
    Label6->setFont(fittingFont(Label6->font(), Label6->text(), Label6->contentsRect().width()));

    Command2 = new QPushButton(QStringLiteral("اختيار صورة"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(6960, 2160, 1215, 375));
    Command2->setLayoutDirection(Qt::RightToLeft);
    look::setBackground(Command2, look::kPanelColour);

    Command1 = new PictureButton(QStringLiteral("Command1"), QStringLiteral("بـــــدء الــعــد"),
                                 pictures::kStartCounting, twipsRect(4200, 7920, 1575, 855),
                                 look::kWindowColour, this);
    Command3 = new PictureButton(QStringLiteral("Command3"), QStringLiteral("توقف العد"),
                                 pictures::kStopCounting, twipsRect(2400, 7920, 1575, 855),
                                 look::kWindowColour, this);
    Command4 = new PictureButton(QStringLiteral("Command4"), QStringLiteral("رجــــــــوع"),
                                 pictures::kBack, twipsRect(600, 7920, 1575, 855),
                                 look::kWindowColour, this);
    // This button reads left to right, unlike the rest of the window.
    Command4->setLayoutDirection(Qt::LeftToRight);

    Timer1 = new SwitchTimer(QStringLiteral("Timer1"), 2000, false, this);
    Timer4 = new SwitchTimer(QStringLiteral("Timer4"), 100, false, this);
    Timer5 = new SwitchTimer(QStringLiteral("Timer5"), 500, true, this);
    MediaPlayer1 = new MediaPlayer(this);

    connect(Text1, &QLineEdit::textChanged, this, &Form5::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form5::Text2_Change);
    connect(Command1, &QAbstractButton::clicked, this, &Form5::Command1_Click);
    connect(Timer1, &QTimer::timeout, this, &Form5::Timer1_Timer);
    connect(Command3, &QAbstractButton::clicked, this, &Form5::Command3_Click);
    connect(Check1, &QAbstractButton::clicked, this, &Form5::Check1_Click);
    connect(Timer4, &QTimer::timeout, this, &Form5::Timer4_Timer);
    connect(Command4, &QAbstractButton::clicked, this, &Form5::Command4_Click);
    connect(Label1, &CaptionLabel::change, this, &Form5::Label1_Change);
    connect(Command2, &QAbstractButton::clicked, this, &Form5::Command2_Click);
    connect(Timer5, &QTimer::timeout, this, &Form5::Timer5_Timer);

    Form_Load();
}

void Form5::Form_Load() {
    state().numberWords = numberWordTable();
}

void Form5::showError(const QString &text) {
    showMessage(this, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton,
                kErrorTitle);
}

void Form5::limitBox(QLineEdit *box, const QString &message) {
    if (numericValue(box->text()) > kLargestShown) {
        showError(message);
        // Emptying the box changes its text once more; the empty text reads as
        // 0 and passes.
        box->setText(QString());
    }
}

void Form5::Text1_Change() {
    limitBox(Text1, kWrongValue);
}

void Form5::Text2_Change() {
    limitBox(Text2, kWrongValueOfEnd);
}

void Form5::Command1_Click() {
    // The sound gate runs from any press on, whatever the boxes hold.
    Timer4->setEnabled(true);
    for (const int i : Image1.indices())
        Image1[i]->hide();
    if (Text1->text().isEmpty()) {
        showError(kEnterStart);
        Label1->setCaption(QString());
        Label2->setCaption(QString());
        Timer1->setEnabled(false);
        return;
    }
    if (Text2->text().isEmpty()) {
        showError(kEnterEnd);
        Label1->setCaption(QString());
        Label2->setCaption(QString());
        Timer1->setEnabled(false);
        return;
    }
    const double start = numericValue(Text1->text());
    const double end = numericValue(Text2->text());
    // A start or end too large for a number ("-1e400") cannot be counted from
    // or to: it is answered like a start above the end.
    if (!std::isfinite(start) || !std::isfinite(end) || start > end) {
        showError(kWrongValue);
        Text1->setText(QString());
        Text2->setText(QString());
        return;
    }
    CountState &count = state();
    count.countStep = 1;
    count.countValue = start;
    count.countEnd = end;
    Timer1->setEnabled(true);
}

void Form5::Timer1_Timer() {
    CountState &count = state();
    const QString numeral = numeralText(count.countValue);
    // A numeral too wide for its label at the design's size (" 12.5", a long
    // negative number) is drawn smaller rather than cut off.
    Label1->setFont(fittingFont(look::arabicFont(kNumeralPoints), numeral, Label1->width()));
    // The first number of a run may be the one still shown from the run
    // before: the caption does not change then, but the number is presented
    // again, cells and voice included.
    if (Label1->caption() == numeral)
        Label1_Change();
    else
        Label1->setCaption(numeral);
    count.countValue += count.countStep;
    if (countStopsAfter(numericValue(Label1->caption()), count.countValue, count.countEnd))
        Timer1->setEnabled(false);
}

void Form5::Command3_Click() {
    Timer1->setEnabled(false);
    Timer4->setEnabled(false);
}

void Form5::Check1_Click() {
    Check1->setText(Check1->isChecked() ? kSoundOn : kSoundOff);
}

void Form5::Timer4_Timer() {
    if (!Check1->isChecked())
        MediaPlayer1->stop();
}

void Form5::Command4_Click() {
    back();
}

void Form5::Label1_Change() {
    const QString numeral = Label1->caption();
    // The empty numeral of the start button's error branches presents
    // nothing; " 0" is a number and empties the words.
    if (numeral.trimmed().isEmpty())
        return;
    const double x = numericValue(numeral);
    Label2->setCaption(wordsFor(state().numberWords, x));
    if (x >= 1 && x <= kCells && std::trunc(x) == x) {
        const int n = static_cast<int>(x);
        for (int i = 0; i < n; ++i)
            Image1[i]->show();
        MediaPlayer1->play(cues::number(n));
    }
}

bool hasPictureEnding(const QString &fileName) {
    static const std::array<QLatin1String, 5> endings = {
        QLatin1String(".jpg"), QLatin1String(".gif"), QLatin1String(".wmf"),
        QLatin1String(".ico"), QLatin1String(".bmp"),
    };
    for (const QLatin1String ending : endings)
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

void Form5::Command2_Click() {
    cd.DialogTitle = kPictureDialogTitle;
    cd.Filter = kPictureFilter;
    cd.ShowOpen(this);
    const QString fileName = cd.FileName;
    if (!hasPictureEnding(fileName)) {
        showMessage(this, kNotAPictureName, QMessageBox::Warning);
        return;
    }
    const pictureloader::Result loaded = pictureloader::loadPicture(fileName);
    if (!loaded.ok()) {
        // Image5 keeps the picture it had.
        showMessage(this, refusalMessage(loaded.refusal), QMessageBox::Warning);
        return;
    }
    Image5->setImage(loaded.image);
}

void Form5::Timer5_Timer() {
    const std::array<std::pair<QRadioButton *, ImageBox *>, 4> choices = {{
        {Option4, Image2},
        {Option5, Image3},
        {Option6, Image4},
        {Option7, Image5},
    }};
    for (const auto &[option, image] : choices) {
        if (!option->isChecked())
            continue;
        // Every cell shares the one picture; a cell given the picture it
        // already shows does not repaint, so an unchanged choice costs nothing.
        const Picture &picture = image->picture();
        for (const int i : Image1.indices())
            Image1[i]->setPicture(picture);
        return;
    }
}
