#include "tablescreen.h"

#include "captionlabel.h"
#include "look.h"
#include "numberboard.h"
#include "numeric.h"
#include "picturebutton.h"
#include "pictures.h"
#include "shape.h"
#include "sound/mediaplayer.h"
#include "twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include <array>

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(90, u' ') + QStringLiteral("جـــــدول الـــضـــرب");
    d.clientSize = twipsSize(12435, 9690);
    d.sizable = false;
    d.background = look::kWindowColour;
    return d;
}

struct OptionDesign {
    int left;
    int width;
};
// Option1 ... Option10, from the right.
constexpr std::array<OptionDesign, 10> kOptions{{
    {11160, 975},
    {9960, 975},
    {8760, 975},
    {7440, 975},
    {6240, 975},
    {5040, 975},
    {3840, 975},
    {2760, 975},
    {1560, 975},
    {240, 1095},
}};

// The problem rows, k = 1 to 10: where their controls stand.
constexpr int kRowStep = 720;
constexpr int kBoxTop = 1440;
constexpr int kSignTop = 1320;
constexpr int kFirstFactorLeft = 11520;
constexpr int kTimesLeft = 10800;
constexpr int kSecondFactorLeft = 9960;
constexpr int kEqualsLeft = 9240;
constexpr int kSlotLeft = 8160;
constexpr int kBoxWidth = 735;
constexpr int kBoxHeight = 615;
constexpr int kSignWidth = 495;
constexpr int kSlotWidth = 975;
constexpr int kEqualsHeight = 855;
constexpr std::array<int, 10> kTimesHeights{615, 495, 735, 615, 615, 735, 855, 855, 855, 855};

constexpr int boxTop(int row) {
    return kBoxTop + kRowStep * (row - 1);
}
constexpr int signTop(int row) {
    return kSignTop + kRowStep * (row - 1);
}

constexpr double kOptionPoints = 12;
constexpr double kFactorPoints = 20.25;
constexpr double kSignPoints = 26.25;
constexpr double kProductPoints = 20.25;

const QColor kDisabledText{0x6d, 0x6d, 0x6d};

// The expected product of row k is LabelN with N = k + 2.
constexpr int productLabel(int row) {
    return row + 2;
}

} // namespace

board::BoardDesign TableScreen::boardDesign() {
    board::BoardDesign d{6720, 1080, {}};
    for (int row = 1; row <= 10; ++row)
        d.answerSlots.push_back(
            {board::slotOfRow(row), QRect(kSlotLeft, boxTop(row), kSlotWidth, kBoxHeight)});
    return d;
}

TableScreen::TableScreen(QWidget *owner) : ScreenWindow(QStringLiteral("Form3"), design(), owner) {
    // Shapes first: they are drawn on the window, behind every control.
    boardFrame = new Shape(QStringLiteral("Shape1"), twipsRect(120, 960, 7335, 8535),
                           ShapeDesign{{}, look::kPanelColour, 5, false}, this);
    optionStrip = new Shape(QStringLiteral("Shape2"), twipsRect(120, 120, 12255, 735),
                            ShapeDesign{look::kPanelColour, {}, 0, false}, this);
    backPanel =
        new Shape(QStringLiteral("Shape3"), twipsRect(9000, 8640, 2295, 975),
                  ShapeDesign{look::kPanelColour, palette().color(QPalette::Base), 3, false}, this);

    auto *options = new QButtonGroup(this);
    for (int n = 1; n <= 10; ++n) {
        const OptionDesign &d = kOptions[n - 1];
        auto *option = new QRadioButton(QStringLiteral("جدول %1").arg(n), this);
        option->setObjectName(QStringLiteral("Option%1").arg(n));
        option->setGeometry(twipsRect(d.left, 240, d.width, 495));
        option->setFont(look::arabicFont(kOptionPoints));
        option->setLayoutDirection(Qt::RightToLeft);
        look::setBackground(option, look::kPanelColour);
        if (n != 1)
            look::setTextColour(option, Qt::black);
        options->addButton(option, n);
        tableOptions.insert(n, option);
        connect(option, &QRadioButton::clicked, this, [this, n] { chooseTable(n); });
    }

    productsCheck = new QCheckBox(QStringLiteral("إظهار الناتج"), this);
    productsCheck->setObjectName(QStringLiteral("Check1"));
    productsCheck->setGeometry(twipsRect(8040, 960, 1215, 375));
    productsCheck->setLayoutDirection(Qt::RightToLeft);
    // Amiri, which stands in for the design's font, sets the caption wider
    // than the box leaves it: the box grows to the left, towards the board's
    // frame, until the caption is whole, its tick box staying where it was.
    const int wanted = productsCheck->sizeHint().width();
    if (wanted > productsCheck->width())
        productsCheck->setGeometry(
            productsCheck->geometry().adjusted(productsCheck->width() - wanted, 0, 0, 0));
    look::setBackground(productsCheck, look::kWindowColour);
    connect(productsCheck, &QCheckBox::toggled, this, &TableScreen::showOrHideProducts);

    for (int row = 1; row <= 10; ++row) {
        const std::array<int, 2> lefts{kFirstFactorLeft, kSecondFactorLeft};
        for (int i = 0; i < 2; ++i) {
            const int number = 2 * row - 1 + i;
            auto *box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("Text%1").arg(number));
            box->setGeometry(twipsRect(lefts[i], boxTop(row), kBoxWidth, kBoxHeight));
            box->setFont(look::arabicFont(kFactorPoints));
            box->setAlignment(Qt::AlignCenter);
            box->setLayoutDirection(Qt::RightToLeft);
            box->setTextMargins(0, 0, 0, 0);
            box->setEnabled(false);
            // The factors are read, not typed: the boxes are disabled, and
            // show their text in the desktop's grey for disabled text on white
            // rather than the style's faint one, so a child can read them.
            QPalette palette = box->palette();
            palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
            palette.setColor(QPalette::Disabled, QPalette::Base, look::kSlotColour);
            box->setPalette(palette);
            factorBoxes.insert(number, box);
        }
        const std::array<std::pair<int, int>, 2> signs{
            {{kTimesLeft, kTimesHeights[row - 1]}, {kEqualsLeft, kEqualsHeight}}};
        for (int i = 0; i < 2; ++i) {
            const int index = 2 * row - 2 + i;
            auto *sign = new QLabel(i == 0 ? QStringLiteral("×") : QStringLiteral("="), this);
            sign->setObjectName(controlName(QStringLiteral("Label1"), index));
            sign->setGeometry(twipsRect(signs[i].first, signTop(row), kSignWidth, signs[i].second));
            sign->setFont(look::arabicFont(kSignPoints));
            sign->setAlignment(Qt::AlignCenter);
            // Drawn on the window's own colour without filling their boxes:
            // the last row's signs reach over the edge of the back button's
            // panel, and a filled box would cut its border.
            signLabels.insert(index, sign);
        }
        auto *product = new CaptionLabel(this);
        product->setObjectName(QStringLiteral("Label%1").arg(productLabel(row)));
        product->setGeometry(twipsRect(kSlotLeft, boxTop(row), kSlotWidth, kBoxHeight));
        product->setFont(look::arabicFont(kProductPoints));
        product->setTextFormat(Qt::PlainText);
        product->setAlignment(Qt::AlignCenter);
        product->setLayoutDirection(Qt::RightToLeft);
        product->setFrameStyle(QFrame::Box | QFrame::Plain);
        look::setBackground(product, look::kSlotColour);
        product->hide();
        products.insert(productLabel(row), product);
    }

    board_ = new NumberBoard(boardDesign(), this);
    cells = board_->elements();
    connect(board_, &NumberBoard::change, this, &TableScreen::judgeAnswer);

    backButton = new PictureButton(QStringLiteral("Command3"), QStringLiteral("رجــــــــوع"),
                                   pictures::kBack, twipsRect(9480, 8760, 1335, 735),
                                   look::kWindowColour, this);
    cuePlayer = new MediaPlayer(this);
    connect(backButton, &PictureButton::clicked, this, &TableScreen::goBack);

    setUp();
}

void TableScreen::setUp() {
    // No table is chosen at opening: every option button is clear.
    for (const int n : tableOptions.indices()) {
        tableOptions[n]->setAutoExclusive(false);
        tableOptions[n]->setChecked(false);
        tableOptions[n]->setAutoExclusive(true);
    }
}

void TableScreen::chooseTable(int n) {
    for (int row = 1; row <= 10; ++row)
        cells[board::slotOfRow(row)]->setEnabled(true);
    // Emptying a slot raises its change check, which judges nothing on an
    // empty slot; the stop silences whatever still plays.
    for (int row = 1; row <= 10; ++row)
        cells[board::slotOfRow(row)]->setCaption(QString());
    cuePlayer->stop();
    for (int row = 1; row <= 10; ++row) {
        factorBoxes[2 * row - 1]->setText(QString::number(n));
        factorBoxes[2 * row]->setText(QString::number(row));
    }
    for (int row = 1; row <= 10; ++row) {
        const double product = numericValue(factorBoxes[2 * row - 1]->text()) *
                               numericValue(factorBoxes[2 * row]->text());
        products[productLabel(row)]->setCaption(numberText(product));
    }
}

void TableScreen::showOrHideProducts() {
    const bool show = productsCheck->isChecked();
    if (show)
        for (int row = 1; row <= 10; ++row)
            products[productLabel(row)]->show();
    else
        for (int row = 1; row <= 10; ++row)
            products[productLabel(row)]->hide();
    for (int row = 1; row <= 10; ++row)
        cells[board::slotOfRow(row)]->setVisible(!show);
}

void TableScreen::judgeAnswer(int index) {
    const int row = board::rowOfSlot(index);
    if (!row)
        return;
    checkAnswer(*cells[index], products[productLabel(row)]->caption(), *cuePlayer);
}

void TableScreen::goBack() {
    back();
}
