#include "form4.h"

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

// The range buttons and their labels stand in a row inside Frame1, the first
// range at the right.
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

Form4::Form4(QWidget *owner, arithmetic::Counters &counters)
    : ScreenWindow(QStringLiteral("Form4"), design(), owner), counters_(counters) {
    const QPalette system = QApplication::palette();

    Shape1 = new Shape(QStringLiteral("Shape1"), twipsRect(120, 120, 7335, 8535),
                       {QColor(), look::kPanelColour, 5}, this);
    Shape2 = new Shape(QStringLiteral("Shape2"), twipsRect(7680, 120, 4695, 855),
                       {look::kPanelColour, system.color(QPalette::Text), 1}, this);
    Shape3 = new Shape(QStringLiteral("Shape3"), twipsRect(7800, 7320, 4335, 1335),
                       {look::kPanelColour, system.color(QPalette::Base), 3}, this);

    // The operation buttons lie on the window, the range buttons in Frame1:
    // two groups, so that choosing a range keeps the operation.
    Option1 = makeOption(QStringLiteral("Option1"), QStringLiteral("جمع"),
                         twipsRect(10800, 360, 975, 495), this);
    Option2 = makeOption(QStringLiteral("Option2"), QStringLiteral("طرح"),
                         twipsRect(8160, 360, 975, 495), this);
    for (QRadioButton *option : {Option1, Option2}) {
        option->setFont(look::arabicFont(20.25));
        // The caption only: the dot of the chosen button keeps its dark colour.
        QPalette palette = option->palette();
        palette.setColor(QPalette::WindowText, look::kWindowColour);
        option->setPalette(palette);
    }

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(7680, 1080, 4695, 1095));
    look::setBackground(Frame1, look::kPanelColour);
    for (int range = 0; range < arithmetic::kRangeCount; ++range) {
        const int number = 3 + range;
        QRadioButton *option = makeOption(QStringLiteral("Option%1").arg(number), QString(),
                                          twipsRect(kRangeLefts[range], 120, 375, 375), Frame1);
        RangeOption.insert(number, option);
        auto *label = new QLabel(Frame1);
        label->setObjectName(controlName(QStringLiteral("Label7"), range));
        label->setGeometry(twipsRect(kRangeLefts[range], 600, 615, 375));
        label->setText(QStringLiteral("1 _ ") + arithmetic::rangeBound(range));
        label->setAlignment(Qt::AlignCenter);
        look::setBackground(label, look::kPanelColour);
        Label7.insert(range, label);
    }
    RangeOption[3]->setChecked(true);

    Label3 = makeOperandBox(QStringLiteral("Label3"), twipsRect(11400, 2400, 855, 795), this);
    Label6 = makeOperandBox(QStringLiteral("Label6"), twipsRect(9840, 2400, 855, 795), this);
    Label1.insert(0, makeLabel(controlName(QStringLiteral("Label1"), 0),
                               twipsRect(10800, 2280, 495, 855), look::arabicFont(36),
                               look::kWindowColour, this));
    Label1.insert(1, makeLabel(controlName(QStringLiteral("Label1"), 1),
                               twipsRect(9240, 2280, 495, 855), look::arabicFont(36),
                               look::kWindowColour, this));
    Label1[1]->setCaption(QStringLiteral("="));

    board_ = new NumberBoard(boardDesign(), this);

    // The expected answer is kept out of sight.
    Label4 = makeLabel(QStringLiteral("Label4"), twipsRect(7680, 3240, 1335, 855),
                       look::sansFont(13.5), look::kWindowColour, this);
    Label4->setVisible(false);

    Label5 = makeLabel(QStringLiteral("Label5"), twipsRect(7920, 6000, 3975, 1095),
                       look::arabicFont(36), look::kWindowColour, this);
    look::setTextColour(Label5, QColor(0xff, 0x00, 0x00));

    // Both faces share one box; at most one of them shows. The box reaches
    // into the top of the word's label, so the faces stand above it, whole.
    Image1 = new ImageBox(QStringLiteral("Image1"), twipsRect(8880, 4200, 2295, 1935), this);
    Image1->setPicture(pictures::kSmilingFace);
    Image1->setVisible(false);
    Image2 = new ImageBox(QStringLiteral("Image2"), twipsRect(8880, 4200, 2295, 1935), this);
    Image2->setPicture(pictures::kFrowningFace);
    Image2->setVisible(false);

    Command2 =
        new PictureButton(QStringLiteral("Command2"), QStringLiteral("البدء"), pictures::kCheckMark,
                          twipsRect(10320, 7560, 1575, 855), look::kWindowColour, this);
    Command2->setFont(look::sansFont(8.25));
    Command1 = new PictureButton(QStringLiteral("Command1"), QStringLiteral("رجـــــوع"),
                                 pictures::kTrafficLight, twipsRect(8160, 7560, 1695, 855),
                                 look::kWindowColour, this);
    MediaPlayer1 = new MediaPlayer(this);

    for (int number = 1; number <= arithmetic::kTimerCount; ++number) {
        if (number == arithmetic::kDrawTimer)
            continue;
        const int interval = arithmetic::isFirstOperandTimer(number)
                                 ? arithmetic::kFirstIntervalMs
                                 : arithmetic::kSecondIntervalMs;
        Timer.insert(number,
                     new CountingTimer(QStringLiteral("Timer%1").arg(number), interval, this));
    }
    Timer3 = new SwitchTimer(QStringLiteral("Timer3"), arithmetic::kDrawIntervalMs, false, this);
    frame_ = new SwitchTimer(QStringLiteral("frame"), kFrameMs, false, this);

    connect(Option1, &QRadioButton::clicked, this, [this] { Operation_Click(1); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Operation_Click(2); });
    for (const int number : RangeOption.indices())
        connect(RangeOption[number], &QRadioButton::clicked, this,
                [this, number] { Range_Click(number); });
    connect(Command2, &PictureButton::clicked, this, &Form4::Command2_Click);
    connect(Command1, &PictureButton::clicked, this, &Form4::Command1_Click);
    connect(Timer3, &QTimer::timeout, this, &Form4::Timer3_Timer);
    connect(frame_, &QTimer::timeout, this, &Form4::catchUp);
    connect(board_, &NumberBoard::change, this, &Form4::Label2_Change);

    Form_Load();
}

void Form4::Form_Load() {
    // No operation is chosen when the screen opens; the range 1 to 10 is.
    for (QRadioButton *option : {Option1, Option2}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

int Form4::selectedRange() const {
    for (const int number : RangeOption.indices())
        if (RangeOption[number]->isChecked())
            return number - 3;
    return 0;
}

Operation Form4::operation() const {
    if (Option1->isChecked())
        return Operation::Addition;
    if (Option2->isChecked())
        return Operation::Subtraction;
    return Operation::None;
}

void Form4::clearFeedback() {
    Image1->setVisible(false);
    Image2->setVisible(false);
    MediaPlayer1->stop();
}

void Form4::catchUp() {
    for (const int number : Timer.indices())
        for (qint64 ticks = Timer[number]->takeTicks(); ticks > 0; --ticks)
            Counting_Timer(number);
}

bool Form4::operandsRunning() const {
    const std::vector<int> numbers = Timer.indices();
    return std::any_of(numbers.begin(), numbers.end(),
                       [this](int number) { return Timer[number]->isEnabled(); });
}

void Form4::showOperandsWhileCounting() {
    frame_->setEnabled(operandsRunning());
}

void Form4::Operation_Click(int option) {
    catchUp();
    const Operation chosen = option == 1 ? Operation::Addition : Operation::Subtraction;
    Label1[0]->setCaption(chosen == Operation::Addition ? QStringLiteral("+")
                                                        : QStringLiteral("-"));
    // The answer of the operands on the screen under the new operation; the
    // next draw tick writes the answer of the emptied operands over it.
    Label4->setCaption(arithmetic::answerOf(chosen, Label3->caption(), Label6->caption()));
    // The slot is emptied before the word, so that nothing its emptying sets
    // off is left on the screen.
    Label3->setCaption(QString());
    Label6->setCaption(QString());
    board_->elements()[kSlot]->setCaption(QString());
    Label5->setCaption(QString());
    clearFeedback();
}

void Form4::Range_Click(int) {
    catchUp();
    // The running operands are emptied; the draw tick alone stops them.
    Label3->setCaption(QString());
    Label6->setCaption(QString());
}

void Form4::Command2_Click() {
    catchUp();
    Label3->setCaption(QString());
    Label6->setCaption(QString());
    Label4->setCaption(QString());
    board_->elements()[kSlot]->setCaption(QString());
    Label5->setCaption(QString());
    clearFeedback();
    if (Label1[0]->caption().isEmpty()) {
        showMessage(this, kChooseOperation, QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    const arithmetic::RangeTimers chosen = arithmetic::kRangeTimers[selectedRange()];
    for (const int number : Timer.indices())
        Timer[number]->setEnabled(number == chosen.first || number == chosen.second);
    showOperandsWhileCounting();
    // A draw timer already running keeps its period: only the first problem
    // after opening is sure of the full 2.5 s of running operands.
    Timer3->setEnabled(true);
}

void Form4::Command1_Click() {
    back();
}

void Form4::Counting_Timer(int timer) {
    const int range = arithmetic::rangeOfTimer(timer);
    if (range < 0)
        return;
    CaptionLabel *operand = arithmetic::isFirstOperandTimer(timer) ? Label3 : Label6;
    operand->setCaption(QString());
    const std::int16_t value = counters_.increase(timer);
    operand->setCaption(QString::number(value));
    // The bound shows for one tick; the next tick starts again from 1.
    if (operand->caption() == arithmetic::rangeBound(range))
        counters_.set(timer, 0);
}

void Form4::Timer3_Timer() {
    catchUp();
    const bool drawing = operandsRunning();
    board_->elements()[kSlot]->setEnabled(true);
    for (const int number : Timer.indices())
        Timer[number]->setEnabled(false);
    const Operation chosen = operation();
    // The draw timer keeps its own pace, so a Start may come just before its
    // tick, before an operand has counted once: such a draw goes on to the
    // next tick, as a subtraction with the larger second operand does, rather
    // than freeze an empty problem whose answer, "0", no tile can give.
    const bool notCounted = drawing && (Label3->caption().isEmpty() || Label6->caption().isEmpty());
    if (notCounted || (chosen == Operation::Subtraction &&
                       arithmetic::subtractionDrawsAgain(Label3->caption(), Label6->caption()))) {
        const arithmetic::RangeTimers running = arithmetic::kRangeTimers[selectedRange()];
        Timer[running.first]->setEnabled(true);
        Timer[running.second]->setEnabled(true);
        showOperandsWhileCounting();
        return;
    }
    showOperandsWhileCounting();
    if (chosen != Operation::None)
        Label4->setCaption(arithmetic::answerOf(chosen, Label3->caption(), Label6->caption()));
}

void Form4::Label2_Change(int index) {
    if (index != kSlot)
        return;
    CaptionLabel *slot = board_->elements()[kSlot];
    switch (board::judge(slot->caption(), Label4->caption())) {
    case board::Verdict::NotAnAnswer:
        // An emptied slot: the wrong answer just taken out, or a reset.
        return;
    case board::Verdict::Right:
        MediaPlayer1->play(board::kRightCue);
        Image1->setVisible(true);
        Image2->setVisible(false);
        Label5->setCaption(kRightWord);
        return;
    case board::Verdict::Wrong:
        MediaPlayer1->play(board::kWrongCue);
        Image2->setVisible(true);
        Image1->setVisible(false);
        Label5->setCaption(kWrongWord);
        slot->setCaption(QString());
        return;
    }
}
