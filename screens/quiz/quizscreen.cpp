/*
 * Lays out ten problem rows in twips and runs the test through signals. Pressing the shuffle
 * button clears the last round and starts the rolling timers, whose ticks write factors into the
 * boxes; the end timer halts them and stores the products; a change in an answer slot is then
 * compared with its row's product. The row number links all of this: it yields the two box
 * numbers, the slot index and the key of the hidden product, so these mappings must change
 * together.
 */
#include "quizscreen.h"

#include "board.h"
#include "captionlabel.h"
#include "look.h"
#include "numberboard.h"
#include "picturebutton.h"
#include "pictures.h"
#include "shape.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "twips.h"

#include <array>

namespace {

WindowDesign design() {
    WindowDesign d;
    d.caption = QString(69, u' ') + QStringLiteral("اختبار على جدول الضرب");
    d.clientSize = twipsSize(12435, 9240);
    d.sizable = true;
    d.background = look::kWindowColour;
    return d;
}

constexpr int kRows = 10;
constexpr int kShuffleTimers = 20;

// The columns of a problem row (left edges), read right to left: right factor
// box, multiplication sign, left factor box, equals sign, answer slot.
constexpr int kRightBoxLeft = 11640;
constexpr int kTimesLeft = 10920;
constexpr int kLeftBoxLeft = 10080;
constexpr int kEqualsLeft = 9480;
constexpr int kSlotLeft = 8280;

// Each width must fit the gap to the next column: a sign at 10920 ends at 11415, short of the
// right factor box at 11640.
constexpr int kBoxWidth = 615;
constexpr int kBoxHeight = 495;
constexpr int kSignWidth = 495;
constexpr int kEqualsHeight = 855;
constexpr std::array<int, kRows> kTimesHeights{615, 495, 735, 615, 615, 735, 855, 855, 855, 855};
constexpr int kSlotWidth = 975;
constexpr int kSlotHeight = 615;

constexpr double kFactorPoints = 18;
constexpr double kSignPoints = 26.25;

// The top of row 1 to 10's boxes and slot; its signs stand 120 twips higher.
constexpr int rowTop(int row) {
    // Row 10 starts at 240 + 720 * 9 = 6720, and its slot ends at 7335, above the button panel at
    // 7680.
    return 240 + 720 * (row - 1);
}

// slotOfRow gives each slot the element index that judgeAnswer turns back into a row with
// rowOfSlot.
board::BoardDesign boardDesign() {
    board::BoardDesign d{6840, 240, {}};
    for (int row = 1; row <= kRows; ++row)
        d.answerSlots.push_back(
            {board::slotOfRow(row), QRect(kSlotLeft, rowTop(row), kSlotWidth, kSlotHeight)});
    return d;
}

} // namespace

// The static is made at the first call and shared by every window built with the default argument,
// so the count survives closing.
quiz::ShuffleCounter &QuizScreen::runCounter() {
    static quiz::ShuffleCounter counter;
    return counter;
}

// In row 1 the lower-numbered box stands on the right; in the other rows on
// the left.
int QuizScreen::rightFactorBox(int row) {
    // Row 2 gets 6 on the right and 5 on the left, rolled by timers 4 and 3. Rows 1 to 10 together
    // use 3 to 22 once each, which gives every timer k its box k + 2.
    return row == 1 ? 3 : 2 * row + 2;
}

int QuizScreen::leftFactorBox(int row) {
    return row == 1 ? 4 : 2 * row + 1;
}

QuizScreen::QuizScreen(QWidget *owner, quiz::ShuffleCounter &counter)
    : ScreenWindow(QStringLiteral("Form7"), design(), owner), counter_(counter) {
    // Qt stacks later siblings on top, so the shapes come first: made after the buttons, the panel
    // would cover them.
    boardBorder = new Shape(QStringLiteral("Shape1"), twipsRect(240, 120, 7335, 8535),
                            ShapeDesign{QColor(), look::kPanelColour, 5}, this);
    buttonPanel =
        new Shape(QStringLiteral("Shape2"), twipsRect(8280, 7680, 3975, 1455),
                  ShapeDesign{look::kPanelColour, palette().color(QPalette::Base), 3}, this);

    const auto addFactorBox = [this](int n, int left, int top) {
        auto *box = new CaptionLabel(this);
        box->setObjectName(QStringLiteral("Label%1").arg(n));
        box->setGeometry(twipsRect(left, top, kBoxWidth, kBoxHeight));
        box->setFont(look::sansFont(kFactorPoints));
        box->setTextFormat(Qt::PlainText);
        box->setAlignment(Qt::AlignCenter);
        box->setLayoutDirection(Qt::RightToLeft);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setLineWidth(1);
        look::setBackground(box, look::kPanelColour);
        // Keyed by label number, not by row, because rollFactor finds the box as k + 2.
        factorBoxes.insert(n, box);
    };
    const auto addSign = [this](int index, const QString &sign, int left, int top, int height) {
        auto *label = new QLabel(sign, this);
        label->setObjectName(controlName(QStringLiteral("Label1"), index));
        label->setGeometry(twipsRect(left, top, kSignWidth, height));
        label->setFont(look::arabicFont(kSignPoints));
        label->setAlignment(Qt::AlignCenter);
        signLabels.insert(index, label);
    };
    for (int row = 1; row <= kRows; ++row) {
        const int top = rowTop(row);
        addFactorBox(rightFactorBox(row), kRightBoxLeft, top);
        addFactorBox(leftFactorBox(row), kLeftBoxLeft, top);
        addSign(2 * (row - 1), QStringLiteral("\u00d7"), kTimesLeft, top - 120,
                kTimesHeights[row - 1]);
        addSign(2 * (row - 1) + 1, QStringLiteral("="), kEqualsLeft, top - 120, kEqualsHeight);
        // The expected product: a hidden label, never shown.
        auto *expected = new CaptionLabel(this);
        expected->setObjectName(QStringLiteral("Label%1").arg(expectedProduct(row)));
        expected->hide();
        expectedProducts.insert(row, expected);
    }

    board_ = new NumberBoard(boardDesign(), this);

    shuffleButton = new PictureButton(QStringLiteral("Command1"), QStringLiteral("خلط الأرقام"),
                                      pictures::kShuffle, twipsRect(10440, 8040, 1575, 855),
                                      look::kWindowColour, this);
    backButton = new PictureButton(QStringLiteral("Command3"), QStringLiteral("رجــــــــوع"),
                                   pictures::kBack, twipsRect(8640, 8040, 1575, 855),
                                   look::kWindowColour, this);
    player = new MediaPlayer(this);

    for (int k = 1; k <= kShuffleTimers; ++k) {
        auto *timer = new ShuffleTimer(QStringLiteral("Timer%1").arg(k), quiz::shuffleInterval(k),
                                       quiz::shufflePhase(k), this);
        // k is captured by value; the loop variable is gone by the time the timer ticks.
        connect(timer, &ShuffleTimer::timeout, this, [this, k] { rollFactor(k); });
        shuffleTimers.insert(k, timer);
    }
    // Runs from the window's creation and keeps its own rhythm: a shuffle never
    // restarts it, so a shuffle lasts until its next tick, 0 to 2000 ms away.
    shuffleEndTimer =
        new SwitchTimer(QStringLiteral("Timer21"), quiz::kShuffleEndIntervalMs, true, this);

    connect(shuffleButton, &PictureButton::clicked, this, &QuizScreen::startShuffle);
    connect(backButton, &PictureButton::clicked, this, &QuizScreen::goBack);
    connect(shuffleEndTimer, &QTimer::timeout, this, &QuizScreen::endShuffle);
    connect(board_, &NumberBoard::change, this, &QuizScreen::judgeAnswer);
}

void QuizScreen::startShuffle() {
    const ControlArray<BoardLabel> &elements = board_->elements();
    for (int row = 1; row <= kRows; ++row)
        elements[board::slotOfRow(row)]->setEnabled(true);
    // Emptying a slot raises its change check, which takes an empty slot for
    // no answer and stays silent.
    for (int row = 1; row <= kRows; ++row)
        elements[board::slotOfRow(row)]->setCaption(QString());
    player->stop();
    // Timers already rolling keep their phase, so a second press in mid-shuffle does not bring
    // them into step.
    for (int k = 1; k <= kShuffleTimers; ++k)
        shuffleTimers[k]->setOn(true);
    // Without this, an answer dropped while the factors roll would be compared with the previous
    // round's product.
    for (int row = 1; row <= kRows; ++row)
        expectedProducts[row]->setCaption(QString());
}

void QuizScreen::rollFactor(int k) {
    factorBoxes[k + 2]->setCaption(counter_.tick());
}

void QuizScreen::endShuffle() {
    // The boxes must stand still once their products are taken; a later tick would leave the two
    // out of step.
    for (int k = 1; k <= kShuffleTimers; ++k)
        shuffleTimers[k]->setOn(false);
    // The end timer also ticks when no shuffle runs, and this then works out the same products
    // again from unchanged boxes; boxes still empty count as 0.
    for (int row = 1; row <= kRows; ++row)
        expectedProducts[row]->setCaption(
            quiz::productText(factorBoxes[rightFactorBox(row)]->caption(),
                              factorBoxes[leftFactorBox(row)]->caption()));
}

void QuizScreen::judgeAnswer(int index) {
    const int row = board::rowOfSlot(index);
    // Row 0 marks an element that is no answer slot; the products are keyed 1 to 10, so it must
    // not reach the lookup.
    if (row == 0)
        return;
    checkAnswer(*board_->elements()[index], expectedProducts[row]->caption(), *player);
}

void QuizScreen::goBack() {
    back();
}
