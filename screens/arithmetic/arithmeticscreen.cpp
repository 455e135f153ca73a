#include "arithmeticscreen.h"

#include "captionlabel.h"
#include "imagebox.h"
#include "look.h"
#include "messagebox.h"
#include "numberboard.h"
#include "picturebutton.h"
#include "pictures.h"
#include "shape.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QRadioButton>

#include <algorithm>

using arithmetic::Operation;

namespace {

const QString kRightWord = QStringLiteral("أحــســنـت");
const QString kWrongWord = QStringLiteral("حــاول");
const QString kChooseOperation = QStringLiteral("اختار إحدى العمليات الحسابية");
constexpr int kSlot = board::kFirstSlot;

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(89, u' ') + QStringLiteral("الـــجــمـــع والــــطــــرح");
    d.clientSize = twipsSize(12465, 8880);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

board::BoardDesign boardDesign() {
    return {6720, 240, {{kSlot, QRect(7560, 2400, 1455, 735)}}};
}

// The range buttons and their labels stand in a row inside the range frame,
// the first range at the right.
constexpr std::array kRangeLefts{3960, 3000, 2040, 1080, 120};

// The operands and the expected answer are numbers, never markup.
CaptionLabel *makeLabel(const QString &name, const QRect &place, const QFont &font,
                        const QColor &background, QWidget *parent) {
    auto *label = new CaptionLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    look::setBackground(label, background);
    return label;
}

CaptionLabel *makeOperandBox(const QString &name, const QRect &place, QWidget *parent) {
    CaptionLabel *box = makeLabel(name, place, look::arabicFont(24), look::kSlotColour, parent);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    return box;
}

QRadioButton *makeOption(const QString &name, const QString &caption, const QRect &place,
                         QWidget *parent) {
    auto *option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    option->setGeometry(place);
    look::setBackground(option, look::kPanelColour);
    return option;
}

} // namespace

ArithmeticScreen::ArithmeticScreen(QWidget *owner, arithmetic::Counters &counters)
    : ScreenWindow(QStringLiteral("Form4"), design(), owner), counters_(counters) {
    const QPalette system = QApplication::palette();

    boardBorder = new Shape(QStringLiteral("Shape1"), twipsRect(120, 120, 7335, 8535),
                            {QColor(), look::kPanelColour, 5}, this);
    operationPanel = new Shape(QStringLiteral("Shape2"), twipsRect(7680, 120, 4695, 855),
                               {look::kPanelColour, system.color(QPalette::Text), 1}, this);
    buttonPanel = new Shape(QStringLiteral("Shape3"), twipsRect(7800, 7320, 4335, 1335),
                            {look::kPanelColour, system.color(QPalette::Base), 3}, this);

    // The operation buttons lie on the window, the range buttons in the range frame:
    // two groups, so that choosing a range keeps the operation.
    additionOption = makeOption(QStringLiteral("Option1"), QStringLiteral("جمع"),
                                twipsRect(10800, 360, 975, 495), this);
    subtractionOption = makeOption(QStringLiteral("Option2"), QStringLiteral("طرح"),
                                   twipsRect(8160, 360, 975, 495), this);
    // A group of their own: left to themselves, as auto-exclusive buttons on
    // the window, the toolkit counts the range buttons among their siblings, and
    // a click on the operation already chosen would take its check away.
    operationGroup = new QButtonGroup(this);
    for (QRadioButton *option : {additionOption, subtractionOption}) {
        operationGroup->addButton(option);
        option->setFont(look::arabicFont(20.25));
        // Amiri's letters reach below the button's box: it grows as much
        // above as below until they are whole, inside the operation panel's
        // border (1 pixel), which it would otherwise hide.
        look::holdCaption(option);
        option->setGeometry(option->geometry() & operationPanel->geometry().adjusted(1, 1, -1, -1));
        // The caption only: the dot of the chosen button keeps its dark colour.
        QPalette palette = option->palette();
        palette.setColor(QPalette::WindowText, look::kWindowColour);
        option->setPalette(palette);
    }

    rangeFrame = new QFrame(this);
    rangeFrame->setObjectName(QStringLiteral("Frame1"));
    rangeFrame->setGeometry(twipsRect(7680, 1080, 4695, 1095));
    look::setBackground(rangeFrame, look::kPanelColour);
    for (int range = 0; range < arithmetic::kRangeCount; ++range) {
        const int number = 3 + range;
        QRadioButton *option = makeOption(QStringLiteral("Option%1").arg(number), QString(),
                                          twipsRect(kRangeLefts[range], 120, 375, 375), rangeFrame);
        rangeOptions.insert(number, option);
        auto *label = new QLabel(rangeFrame);
        label->setObjectName(controlName(QStringLiteral("Label7"), range));
        label->setGeometry(twipsRect(kRangeLefts[range], 600, 615, 375));
        label->setText(QStringLiteral("1 _ ") + arithmetic::rangeBound(range));
        label->setAlignment(Qt::AlignCenter);
        look::setBackground(label, look::kPanelColour);
        // Drawn in the sans-serif role, a range may be wider than its box: it
        // grows about its middle, under its option button, and its margin
        // keeps the ink, which reaches past the characters' advance, inside.
        label->setMargin(1);
        look::holdCaption(label);
        rangeLabels.insert(range, label);
    }
    rangeOptions[3]->setChecked(true);

    firstOperand = makeOperandBox(QStringLiteral("Label3"), twipsRect(11400, 2400, 855, 795), this);
    secondOperand = makeOperandBox(QStringLiteral("Label6"), twipsRect(9840, 2400, 855, 795), this);
    signLabels.insert(0, makeLabel(controlName(QStringLiteral("Label1"), 0),
                                   twipsRect(10800, 2280, 495, 855), look::arabicFont(36),
                                   look::kWindowColour, this));
    signLabels.insert(1, makeLabel(controlName(QStringLiteral("Label1"), 1),
                                   twipsRect(9240, 2280, 495, 855), look::arabicFont(36),
                                   look::kWindowColour, this));
    signLabels[1]->setCaption(QStringLiteral("="));

    board_ = new NumberBoard(boardDesign(), this);

    // The expected answer is kept out of sight.
    expectedAnswer = makeLabel(QStringLiteral("Label4"), twipsRect(7680, 3240, 1335, 855),
                               look::sansFont(13.5), look::kWindowColour, this);
    expectedAnswer->setVisible(false);

    wordLabel = makeLabel(QStringLiteral("Label5"), twipsRect(7920, 6000, 3975, 1095),
                          look::arabicFont(36), look::kWindowColour, this);
    look::setTextColour(wordLabel, QColor(0xff, 0x00, 0x00));

    // Both faces share one box; at most one of them shows. The box reaches
    // into the top of the word's label, so the faces stand above it, whole.
    smilingFace = new ImageBox(QStringLiteral("Image1"), twipsRect(8880, 4200, 2295, 1935), this);
    smilingFace->setPicture(pictures::kSmilingFace);
    smilingFace->setVisible(false);
    frowningFace = new ImageBox(QStringLiteral("Image2"), twipsRect(8880, 4200, 2295, 1935), this);
    frowningFace->setPicture(pictures::kFrowningFace);
    frowningFace->setVisible(false);

    startButton =
        new PictureButton(QStringLiteral("Command2"), QStringLiteral("البدء"), pictures::kCheckMark,
                          twipsRect(10320, 7560, 1575, 855), look::kWindowColour, this);
    startButton->setFont(look::sansFont(8.25));
    backButton = new PictureButton(QStringLiteral("Command1"), QStringLiteral("رجـــــوع"),
                                   pictures::kTrafficLight, twipsRect(8160, 7560, 1695, 855),
                                   look::kWindowColour, this);
    player = new MediaPlayer(this);

    for (int number = 1; number <= arithmetic::kTimerCount; ++number) {
        if (number == arithmetic::kDrawTimer)
            continue;
        const int interval = arithmetic::isFirstOperandTimer(number)
                                 ? arithmetic::kFirstIntervalMs
                                 : arithmetic::kSecondIntervalMs;
        countingTimers.insert(
            number, new CountingTimer(QStringLiteral("Timer%1").arg(number), interval, this));
    }
    drawTimer = new SwitchTimer(QStringLiteral("Timer3"), arithmetic::kDrawIntervalMs, false, this);
    frameTimer =
        new SwitchTimer(QStringLiteral("frame"), arithmetic::kFrameIntervalMs, false, this);

    // A click on the operation or the range already chosen would empty the
    // problem on the screen: only another choice does what choosing does.
    connect(additionOption, &QRadioButton::clicked, this, [this] {
        if (chosenOperation_ != 1)
            chooseOperation(1);
    });
    connect(subtractionOption, &QRadioButton::clicked, this, [this] {
        if (chosenOperation_ != 2)
            chooseOperation(2);
    });
    for (const int number : rangeOptions.indices())
        connect(rangeOptions[number], &QRadioButton::clicked, this, [this, number] {
            if (chosenRange_ != number)
                chooseRange(number);
        });
    connect(startButton, &PictureButton::clicked, this, &ArithmeticScreen::startDraw);
    connect(backButton, &PictureButton::clicked, this, &ArithmeticScreen::goBack);
    connect(drawTimer, &QTimer::timeout, this, &ArithmeticScreen::drawProblem);
    connect(frameTimer, &QTimer::timeout, this, &ArithmeticScreen::catchUp);
    connect(board_, &NumberBoard::change, this, &ArithmeticScreen::judgeAnswer);

    setUp();
}

void ArithmeticScreen::setUp() {
    // No operation is chosen when the screen opens; the range 1 to 10 is.
    operationGroup->setExclusive(false);
    for (QRadioButton *option : {additionOption, subtractionOption})
        option->setChecked(false);
    operationGroup->setExclusive(true);
    chosenOperation_ = 0;
}

int ArithmeticScreen::selectedRange() const {
    for (const int number : rangeOptions.indices())
        if (rangeOptions[number]->isChecked())
            return number - 3;
    return 0;
}

Operation ArithmeticScreen::operation() const {
    if (additionOption->isChecked())
        return Operation::Addition;
    if (subtractionOption->isChecked())
        return Operation::Subtraction;
    return Operation::None;
}

void ArithmeticScreen::clearFeedback() {
    smilingFace->setVisible(false);
    frowningFace->setVisible(false);
    player->stop();
}

void ArithmeticScreen::catchUp() {
    for (const int number : countingTimers.indices())
        for (qint64 ticks = countingTimers[number]->takeTicks(); ticks > 0; --ticks)
            stepOperand(number);
}

bool ArithmeticScreen::operandsRunning() const {
    const std::vector<int> numbers = countingTimers.indices();
    return std::any_of(numbers.begin(), numbers.end(),
                       [this](int number) { return countingTimers[number]->isEnabled(); });
}

void ArithmeticScreen::showOperandsWhileCounting() {
    frameTimer->setEnabled(operandsRunning());
}

void ArithmeticScreen::chooseOperation(int option) {
    chosenOperation_ = option;
    catchUp();
    const Operation chosen = option == 1 ? Operation::Addition : Operation::Subtraction;
    signLabels[0]->setCaption(chosen == Operation::Addition ? QStringLiteral("+")
                                                            : QStringLiteral("-"));
    // The answer of the operands on the screen under the new operation; the
    // next draw tick writes the answer of the emptied operands over it.
    expectedAnswer->setCaption(
        arithmetic::answerOf(chosen, firstOperand->caption(), secondOperand->caption()));
    // The slot is emptied before the word, so that nothing its emptying sets
    // off is left on the screen.
    firstOperand->setCaption(QString());
    secondOperand->setCaption(QString());
    board_->elements()[kSlot]->setCaption(QString());
    wordLabel->setCaption(QString());
    clearFeedback();
}

void ArithmeticScreen::chooseRange(int option) {
    chosenRange_ = option;
    catchUp();
    // The running operands are emptied; the draw tick alone stops them.
    firstOperand->setCaption(QString());
    secondOperand->setCaption(QString());
}

void ArithmeticScreen::startDraw() {
    catchUp();
    firstOperand->setCaption(QString());
    secondOperand->setCaption(QString());
    expectedAnswer->setCaption(QString());
    board_->elements()[kSlot]->setCaption(QString());
    wordLabel->setCaption(QString());
    clearFeedback();
    if (signLabels[0]->caption().isEmpty()) {
        showMessage(this, kChooseOperation, QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    const arithmetic::RangeTimers chosen = arithmetic::kRangeTimers[selectedRange()];
    for (const int number : countingTimers.indices())
        countingTimers[number]->setEnabled(number == chosen.first || number == chosen.second);
    showOperandsWhileCounting();
    // A draw timer already running keeps its period: only the first problem
    // after opening is sure of the full 2.5 s of running operands.
    drawTimer->setEnabled(true);
}

void ArithmeticScreen::goBack() {
    back();
}

void ArithmeticScreen::stepOperand(int timer) {
    const int range = arithmetic::rangeOfTimer(timer);
    if (range < 0)
        return;
    CaptionLabel *operand = arithmetic::isFirstOperandTimer(timer) ? firstOperand : secondOperand;
    operand->setCaption(QString());
    const std::int16_t value = counters_.increase(timer);
    operand->setCaption(QString::number(value));
    // The bound shows for one tick; the next tick starts again from 1.
    if (operand->caption() == arithmetic::rangeBound(range))
        counters_.set(timer, 0);
}

void ArithmeticScreen::drawProblem() {
    catchUp();
    const bool drawing = operandsRunning();
    board_->elements()[kSlot]->setEnabled(true);
    for (const int number : countingTimers.indices())
        countingTimers[number]->setEnabled(false);
    const Operation chosen = operation();
    // The draw timer keeps its own pace, so a Start may come just before its
    // tick, before an operand has counted once: such a draw goes on to the
    // next tick, as a subtraction with the larger second operand does, rather
    // than freeze an empty problem whose answer, "0", no tile can give.
    const bool notCounted =
        drawing && (firstOperand->caption().isEmpty() || secondOperand->caption().isEmpty());
    if (notCounted ||
        (chosen == Operation::Subtraction &&
         arithmetic::subtractionDrawsAgain(firstOperand->caption(), secondOperand->caption()))) {
        const arithmetic::RangeTimers running = arithmetic::kRangeTimers[selectedRange()];
        countingTimers[running.first]->setEnabled(true);
        countingTimers[running.second]->setEnabled(true);
        showOperandsWhileCounting();
        return;
    }
    showOperandsWhileCounting();
    if (chosen != Operation::None)
        expectedAnswer->setCaption(
            arithmetic::answerOf(chosen, firstOperand->caption(), secondOperand->caption()));
}

void ArithmeticScreen::judgeAnswer(int index) {
    if (index != kSlot)
        return;
    CaptionLabel *slot = board_->elements()[kSlot];
    switch (board::judge(slot->caption(), expectedAnswer->caption())) {
    case board::Verdict::NotAnAnswer:
        // An emptied slot: the wrong answer just taken out, or a reset.
        return;
    case board::Verdict::Right:
        player->play(board::kRightCue);
        smilingFace->setVisible(true);
        frowningFace->setVisible(false);
        wordLabel->setCaption(kRightWord);
        return;
    case board::Verdict::Wrong:
        player->play(board::kWrongCue);
        frowningFace->setVisible(true);
        smilingFace->setVisible(false);
        wordLabel->setCaption(kWrongWord);
        slot->setCaption(QString());
        return;
    }
}
