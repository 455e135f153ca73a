/*
 * Tests the addition-and-subtraction screen from its opening to a judged answer. A test builds a
 * Screen, picks an operation and a range, starts a draw and then either calls the window's steps
 * itself or lets the real timers run; it reads the result from the captions, the faces, the
 * running timers and the recorded sounds. Counting steps move counters that live outside the
 * window, and a draw tick freezes the operands or lets them run on. The tests have counters of
 * their own except where the shared ones are the subject. The sound list grows through a test, so
 * it is cleared before the step whose requests matter.
 */
#include "arithmetic.h"
#include "arithmeticscreen.h"
#include "captionlabel.h"
#include "countingtimer.h"
#include "imagebox.h"
#include "look.h"
#include "numberboard.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "testprobes.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kRightWord = QStringLiteral("أحــســنـت");
const QString kWrongWord = QStringLiteral("حــاول");
// Written as Screen records them: "play " and then the name the player's signal carries.
const QString kRight = QStringLiteral("play \\2.mp3");
const QString kWrong = QStringLiteral("play \\4.mp3");

// The addition-and-subtraction screen on counters of its own, with what its
// player was asked to do, in order.
struct Screen {
    // Declared before the window that counts on them, so they are destroyed after it.
    arithmetic::Counters counters;
    std::unique_ptr<ArithmeticScreen> form;
    QStringList sounds;

    Screen() { open(); }
    // Builds the window afresh on the same counters, as a new opening does.
    void open() {
        // The old window goes first; otherwise make_unique() would build the new one while the old
        // still stood.
        form.reset();
        form = std::make_unique<ArithmeticScreen>(nullptr, counters);
        auto *player = form->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
        // These lambdas hold the address of this Screen, so it must stay where it was built while
        // its window lives. `sounds` is not cleared here and runs on over a reopening.
        QObject::connect(player, &MediaPlayer::played,
                         [this](const QString &name) { sounds << QStringLiteral("play ") + name; });
        QObject::connect(player, &MediaPlayer::stopped,
                         [this] { sounds << QStringLiteral("stop"); });
        form->show();
    }

    CaptionLabel *label(const QString &name) const {
        auto *found = form->findChild<CaptionLabel *>(name);
        // Ends the run with the missing name, where a null pointer would crash without saying
        // which control was meant.
        if (!found)
            qFatal("no label %s", qPrintable(name));
        return found;
    }
    CaptionLabel *first() const { return label(QStringLiteral("Label3")); }
    CaptionLabel *second() const { return label(QStringLiteral("Label6")); }
    CaptionLabel *sign() const { return label(QStringLiteral("Label1(0)")); }
    CaptionLabel *expected() const { return label(QStringLiteral("Label4")); }
    CaptionLabel *word() const { return label(QStringLiteral("Label5")); }
    // Element 50 of the board is the answer slot; drop() aims at the same index.
    BoardLabel *slot() const { return element(50); }
    BoardLabel *element(int index) const {
        auto *found = form->findChild<BoardLabel *>(controlName(QStringLiteral("Label2"), index));
        if (!found)
            qFatal("no board element %d", index);
        return found;
    }
    // Options 1 and 2 are addition and subtraction, 3 to 7 the ranges up to 10, 20, 30, 40 and 50.
    QRadioButton *option(int number) const {
        return form->findChild<QRadioButton *>(QStringLiteral("Option%1").arg(number));
    }
    bool smiling() const {
        // isVisible() is true only inside a shown window, which is why open() calls show().
        return form->findChild<ImageBox *>(QStringLiteral("Image1"))->isVisible();
    }
    bool frowning() const {
        return form->findChild<ImageBox *>(QStringLiteral("Image2"))->isVisible();
    }
    SwitchTimer *drawTimer() const {
        auto *found = form->findChild<SwitchTimer *>(QStringLiteral("Timer3"));
        if (!found)
            qFatal("no draw timer");
        return found;
    }
    CountingTimer *countingTimer(int number) const {
        auto *found = form->findChild<CountingTimer *>(QStringLiteral("Timer%1").arg(number));
        if (!found)
            qFatal("no counting timer %d", number);
        return found;
    }
    bool enabled(int timer) const {
        // The draw timer is of another class than the counting timers, so its number must not
        // reach countingTimer(), which would find no match and end the run.
        return timer == arithmetic::kDrawTimer ? drawTimer()->isEnabled()
                                               : countingTimer(timer)->isEnabled();
    }
    // The counting timers that run, by number.
    QList<int> running() const {
        QList<int> numbers;
        // Ascending order, so a test can compare the result with a sorted list.
        for (int number = 1; number <= arithmetic::kTimerCount; ++number)
            if (number != arithmetic::kDrawTimer && enabled(number))
                numbers << number;
        return numbers;
    }

    // Sets the button and calls the window's handler directly. Unlike a click on the chosen
    // button, this runs the handler even when the choice is not new.
    void chooseOperation(int number) {
        option(number)->setChecked(true);
        form->chooseOperation(number);
    }
    void chooseRange(int number) {
        option(number)->setChecked(true);
        form->chooseRange(number);
    }
    // Start and a draw tick that freezes the given operands.
    void draw(int operation, const QString &a, const QString &b) {
        chooseOperation(operation);
        // The captions are written after the start, over whatever it left there, and the direct
        // drawProblem() call stands in for the 2.5 s timer.
        form->startDraw();
        first()->setCaption(a);
        second()->setCaption(b);
        form->drawProblem();
    }
    void drop(const QString &text) {
        QMimeData data;
        data.setText(text);
        // Hands the board a plain-text drop without a real drag, so a test can also give it text
        // that no tile shows.
        TestSeam::board(*form)->drop(50, data);
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name. The column names and types there must match the QFETCH calls.
class TestArithmetic : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void opensWithNothingChosen();
    void timersRunAtTheirPeriods_data();
    void timersRunAtTheirPeriods();
    void countingTick_data();
    void countingTick();
    void operandRunsUpToItsBoundAndStartsAgain();
    void countersCarryOverToTheNextOpening();
    void draw_data();
    void draw();
    void drawAgainUsesTheRangeChosenMeanwhile();
    void realTimersDrawAProblem();
    void countingTimerCountsItsPeriods();
    void drawTickBeforeTheOperandsCountedDrawsAgain();
    void operationChangedWhileAProblemStands();
    void choosingTheChosenOptionAgainChangesNothing_data();
    void choosingTheChosenOptionAgainChangesNothing();
    void startBeforeChoosingAnOperation();
    void repeatedStartRunsTwoCountingTimers();
    void check_data();
    void check();
    void sameNumberAgainIsNotJudgedAgain();
    void answerByTaps();
    void startClearsTheFeedback();
};

void TestArithmetic::initTestCase() {
    // Runs once, before the tests build their windows.
    look::applyApplicationLook(*qApp);
}

void TestArithmetic::opensWithNothingChosen() {
    Screen s;
    QVERIFY(!s.option(1)->isChecked());
    QVERIFY(!s.option(2)->isChecked());
    // The range 1 to 10 is chosen from the start, so what is missing at opening is the operation.
    QVERIFY(s.option(3)->isChecked());
    for (int number = 4; number <= 7; ++number)
        QVERIFY(!s.option(number)->isChecked());
    for (int number = 1; number <= arithmetic::kTimerCount; ++number)
        QVERIFY2(!s.enabled(number), qPrintable(QString::number(number)));
    QVERIFY(!s.slot()->isEnabled());
    // isVisibleTo() asks about the label's own hiding, whether or not the window is on the screen:
    // the expected answer must not be readable.
    QVERIFY(!s.expected()->isVisibleTo(s.form.get()));
    QVERIFY(!s.smiling() && !s.frowning());
    QCOMPARE(s.label(QStringLiteral("Label1(1)"))->caption(), QStringLiteral("="));
    QCOMPARE(s.sign()->caption(), QString());

    // Choosing a range keeps the operation: the two are separate groups.
    s.chooseOperation(2);
    // A real click, so that the buttons' own grouping is at work as well as the handler.
    QTest::mouseClick(s.option(6), Qt::LeftButton);
    QVERIFY(s.option(6)->isChecked());
    QVERIFY(s.option(2)->isChecked());
    QTest::mouseClick(s.option(1), Qt::LeftButton);
    QVERIFY(!s.option(2)->isChecked());
    QCOMPARE(s.sign()->caption(), QStringLiteral("+"));
    QVERIFY(s.option(6)->isChecked());
}

void TestArithmetic::timersRunAtTheirPeriods_data() {
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("constant");
    QTest::addColumn<int>("period");
    // The draw gives the child 2.5 s of running operands; the counting timers
    // of the range 1 to 10 run the first operand every 10 ms, the second
    // every 15; the running operands are shown 25 times a second.
    QTest::addRow("draw") << "Timer3" << arithmetic::kDrawIntervalMs << 2500;
    QTest::addRow("first operand") << "Timer1" << arithmetic::kFirstIntervalMs << 10;
    QTest::addRow("second operand") << "Timer2" << arithmetic::kSecondIntervalMs << 15;
    QTest::addRow("frame") << "frame" << arithmetic::kFrameIntervalMs << 40;
}

void TestArithmetic::timersRunAtTheirPeriods() {
    QFETCH(QString, timer);
    QFETCH(int, constant);
    QFETCH(int, period);
    // The constant is held to a literal here and the live timer to the constant below, so neither
    // can drift alone.
    QCOMPARE(constant, period);
    Screen s;
    s.chooseOperation(1);
    s.form->startDraw();
    // Looked up as a plain QObject because the rows name timers of two classes; the cast below
    // tells them apart.
    QObject *found = s.form->findChild<QObject *>(timer);
    QVERIFY2(found, qPrintable(timer));
    if (auto *counting = qobject_cast<CountingTimer *>(found)) {
        QVERIFY(counting->isEnabled());
        QCOMPARE(counting->interval(), constant);
    } else {
        auto *running = qobject_cast<SwitchTimer *>(found);
        QVERIFY2(running, qPrintable(timer));
        QVERIFY(running->isActive());
        QCOMPARE(running->interval(), constant);
    }
}

void TestArithmetic::countingTick_data() {
    QTest::addColumn<int>("timer");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("after");
    // A step adds one to the counter and shows the sum. At the timer's bound the number is still
    // shown but the counter goes back to 0: from 9, Timer1 shows 10 and keeps 0.
    QTest::addRow("Timer1 from 0") << 1 << 0 << "Label3"
                                   << "1" << 1;
    QTest::addRow("Timer1 reaches 10") << 1 << 9 << "Label3"
                                       << "10" << 0;
    QTest::addRow("Timer2 reaches 10") << 2 << 9 << "Label6"
                                       << "10" << 0;
    // Timer5 counts to 20, so 10 is shown and also kept. Paired with the next row this tells its
    // bound from Timer1's.
    QTest::addRow("Timer5 passes 10") << 5 << 9 << "Label3"
                                      << "10" << 10;
    QTest::addRow("Timer5 reaches 20") << 5 << 19 << "Label3"
                                       << "20" << 0;
    QTest::addRow("Timer4 reaches 20") << 4 << 19 << "Label6"
                                       << "20" << 0;
    QTest::addRow("Timer7 reaches 30") << 7 << 29 << "Label3"
                                       << "30" << 0;
    QTest::addRow("Timer6 passes 20") << 6 << 19 << "Label6"
                                      << "20" << 20;
    QTest::addRow("Timer6 reaches 30") << 6 << 29 << "Label6"
                                       << "30" << 0;
    QTest::addRow("Timer9 reaches 40") << 9 << 39 << "Label3"
                                       << "40" << 0;
    QTest::addRow("Timer8 reaches 40") << 8 << 39 << "Label6"
                                       << "40" << 0;
    // Timer11 runs to 50 and must pass 40, the bound of Timer9, which writes the same label.
    QTest::addRow("Timer11 passes 40") << 11 << 39 << "Label3"
                                       << "40" << 40;
    QTest::addRow("Timer11 reaches 50") << 11 << 49 << "Label3"
                                        << "50" << 0;
    QTest::addRow("Timer10 reaches 50") << 10 << 49 << "Label6"
                                        << "50" << 0;
    // A 16-bit counter wraps round; its range's bound is far behind.
    QTest::addRow("Timer1 past 16 bits") << 1 << 32767 << "Label3"
                                         << "-32768" << -32768;
}

void TestArithmetic::countingTick() {
    QFETCH(int, timer);
    QFETCH(int, before);
    QFETCH(QString, operand);
    QFETCH(QString, shown);
    QFETCH(int, after);
    Screen s;
    s.counters.set(timer, std::int16_t(before));
    // The other operand gets a known number first, so that a step writing to the wrong label, or
    // to both, is noticed.
    const QString other =
        operand == QLatin1String("Label3") ? QStringLiteral("Label6") : QStringLiteral("Label3");
    s.label(other)->setCaption(QStringLiteral("5"));
    s.form->stepOperand(timer);
    QCOMPARE(s.label(operand)->caption(), shown);
    QCOMPARE(int(s.counters.value(timer)), after);
    QCOMPARE(s.label(other)->caption(), QStringLiteral("5"));
    // A step must leave the counters of the other timers at 0, where a new Screen has them.
    for (int number = 1; number <= arithmetic::kTimerCount; ++number)
        if (number != timer)
            QCOMPARE(int(s.counters.value(number)), 0);
}

void TestArithmetic::operandRunsUpToItsBoundAndStartsAgain() {
    Screen s;
    QStringList shown;
    // The label is emptied before it takes the new number.
    QObject::connect(s.second(), &CaptionLabel::change, [&] { shown << s.second()->caption(); });
    // Twelve steps go two past the bound of 10. They give 23 entries: the first step finds the
    // label already empty and adds one, the other eleven add an empty text and a number.
    for (int tick = 0; tick < 12; ++tick)
        s.form->stepOperand(2);
    QCOMPARE(shown.join(QLatin1Char(',')), QStringLiteral("1,,2,,3,,4,,5,,6,,7,,8,,9,,10,,1,,2"));
}

void TestArithmetic::countersCarryOverToTheNextOpening() {
    Screen s;
    for (int tick = 0; tick < 7; ++tick)
        s.form->stepOperand(5);
    s.form->stepOperand(10);
    s.open();
    // The captions begin empty in the new window while the counters go on: seven steps before and
    // one after make 8.
    QCOMPARE(s.first()->caption(), QString());
    s.form->stepOperand(5);
    s.form->stepOperand(10);
    QCOMPARE(s.first()->caption(), QStringLiteral("8"));
    QCOMPARE(s.second()->caption(), QStringLiteral("2"));

    // Screens opened from the menu count on the counters of the whole run.
    arithmetic::Counters &run = arithmetic::Counters::run();
    // Read first, since the shared counter need not be at 0 here. From 49 the two steps give 0 and
    // then 1, which is (49 + 2) % 50.
    const std::int16_t before = run.value(11);
    {
        // The inner block destroys this window before the next opens, so the count can survive
        // only in the shared counters.
        ArithmeticScreen opened(nullptr);
        opened.stepOperand(11);
    }
    ArithmeticScreen reopened(nullptr);
    reopened.stepOperand(11);
    QCOMPARE(run.value(11), std::int16_t((before + 2) % 50));
}

void TestArithmetic::draw_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("drawsAgain");
    QTest::addColumn<QString>("expected");
    QTest::addRow("addition") << 1 << "3"
                              << "4" << false << "7";
    QTest::addRow("addition of equal numbers") << 1 << "6"
                                               << "6" << false << "12";
    QTest::addRow("addition up to 100") << 1 << "50"
                                        << "50" << false << "100";
    QTest::addRow("subtraction, smaller second") << 2 << "9"
                                                 << "4" << false << "5";
    QTest::addRow("subtraction, second one less") << 2 << "10"
                                                  << "9" << false << "1";
    // Subtraction needs a second operand strictly smaller than the first. Equal ones would give 0,
    // a number no tile shows.
    QTest::addRow("subtraction, larger second") << 2 << "3"
                                                << "8" << true << "";
    QTest::addRow("subtraction, equal operands") << 2 << "7"
                                                 << "7" << true << "";
    // Operands emptied by a change of range after Start, with no count since
    // (a tick just after it), run on rather than stand as an empty problem.
    QTest::addRow("subtraction, operands emptied") << 2 << ""
                                                   << "" << true << "";
    QTest::addRow("addition, operands emptied") << 1 << ""
                                                << "" << true << "";
    QTest::addRow("addition, one operand emptied") << 1 << "4"
                                                   << "" << true << "";
}

void TestArithmetic::draw() {
    QFETCH(int, operation);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, drawsAgain);
    QFETCH(QString, expected);
    Screen s;
    // The range up to 20 uses Timer5 and Timer4, the pair expected below when the draw goes on.
    s.chooseRange(4);
    s.draw(operation, first, second);
    QVERIFY(s.slot()->isEnabled());
    QCOMPARE(s.expected()->caption(), expected);
    // The draw timer stays on even when the problem stands; only the counting timers tell whether
    // the operands are frozen.
    QVERIFY(s.enabled(arithmetic::kDrawTimer));
    QCOMPARE(s.running(), drawsAgain ? (QList<int>{4, 5}) : QList<int>());
    QCOMPARE(s.first()->caption(), first);
    QCOMPARE(s.second()->caption(), second);

    // Later ticks on the frozen operands write the same answer again.
    s.form->drawProblem();
    QCOMPARE(s.expected()->caption(), expected);
}

void TestArithmetic::drawAgainUsesTheRangeChosenMeanwhile() {
    Screen s;
    s.chooseOperation(2);
    s.form->startDraw();
    QCOMPARE(s.running(), (QList<int>{1, 2}));
    s.form->stepOperand(1);
    s.form->stepOperand(2);
    // A new range empties the operands but does not stop them.
    s.chooseRange(5);
    QCOMPARE(s.first()->caption(), QString());
    QCOMPARE(s.second()->caption(), QString());
    QCOMPARE(s.running(), (QList<int>{1, 2}));
    s.form->stepOperand(1);
    s.form->stepOperand(2);
    // The first operand's counter has reached 2, and 2 - 4 is refused. The draw therefore starts
    // again, now on timers 6 and 7 of the range up to 30.
    s.second()->setCaption(QStringLiteral("4"));
    s.form->drawProblem();
    QCOMPARE(s.running(), (QList<int>{6, 7}));
    QCOMPARE(s.expected()->caption(), QString());
    // 25 - 4 is accepted: the timers stop and 21 is written.
    s.first()->setCaption(QStringLiteral("25"));
    s.form->drawProblem();
    QCOMPARE(s.running(), QList<int>{});
    QCOMPARE(s.expected()->caption(), QStringLiteral("21"));
}

void TestArithmetic::realTimersDrawAProblem() {
    Screen s;
    s.chooseOperation(1);
    s.chooseRange(7);
    // The start button itself is clicked and the answer awaited from the running timers, with 10 s
    // allowed for a draw period of 2.5 s.
    QTest::mouseClick(s.form->findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(s.running(), (QList<int>{10, 11}));
    QTRY_VERIFY_WITH_TIMEOUT(!s.expected()->caption().isEmpty(), 10000);
    QCOMPARE(s.running(), QList<int>{});
    const int a = s.first()->caption().toInt();
    const int b = s.second()->caption().toInt();
    // The counters pass through 0 at the bound, but the labels show 1 to 50, so a 0 here would
    // mean an operand that was not counted.
    QVERIFY2(a >= 1 && a <= 50 && b >= 1 && b <= 50,
             qPrintable(s.first()->caption() + u' ' + s.second()->caption()));
    QCOMPARE(s.expected()->caption(), QString::number(a + b));
    QVERIFY(s.slot()->isEnabled());
}

void TestArithmetic::countingTimerCountsItsPeriods() {
    constexpr int period = arithmetic::kSecondIntervalMs;
    CountingTimer timer(QStringLiteral("Timer2"), period, nullptr);
    // A timer that was not switched on has nothing to give.
    QCOMPARE(timer.takeTicks(), 0);
    timer.setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(200);
    qint64 ticks = timer.takeTicks();
    // The clock started just after the timer, so it may be one period behind.
    const qint64 upper = clock.elapsed() / period + 1;
    // With a period of 15 ms, 200 ms hold at least 13 full periods. The upper limit uses the time
    // that really passed, as qWait() may take longer than asked.
    QVERIFY2(ticks >= 200 / period && ticks <= upper, qPrintable(QString::number(ticks)));
    // Switching on a running timer keeps its phase and its count.
    timer.setEnabled(true);
    QTest::qWait(100);
    // takeTicks() hands over the ticks since the last call, so the two results are added: at least
    // 20 over 300 ms. A restart of the phase could lose a tick.
    ticks += timer.takeTicks();
    QVERIFY2(ticks >= 300 / period && ticks <= clock.elapsed() / period + 1,
             qPrintable(QString::number(ticks)));
    timer.setEnabled(false);
    QTest::qWait(50);
    QCOMPARE(timer.takeTicks(), 0);

    // The screen takes the ticks before it reads the operands: a range chosen
    // a moment after Start empties operands that have run.
    Screen s;
    s.chooseOperation(1);
    s.chooseRange(7);
    s.form->startDraw();
    QTest::qWait(100);
    s.form->catchUp();
    // A counter of 0 is also what is left just after the bound, when the label shows 50, so either
    // sign proves that the operand ran.
    QVERIFY(s.counters.value(11) != 0 || s.first()->caption() == QLatin1String("50"));
    QVERIFY(!s.first()->caption().isEmpty());
    // The range is the one already chosen, yet the handler called directly still empties the
    // operands.
    s.chooseRange(7);
    QCOMPARE(s.first()->caption(), QString());
}

void TestArithmetic::drawTickBeforeTheOperandsCountedDrawsAgain() {
    for (const int operation : {1, 2}) {
        Screen s;
        s.chooseOperation(operation);
        s.chooseRange(4);
        s.form->startDraw();
        // The draw timer keeps its pace, and its tick comes before either
        // operand has counted once: the operands run on to the next tick.
        s.form->drawProblem();
        QCOMPARE(s.running().size(), 2);
        QCOMPARE(s.expected()->caption(), QString());
        QTest::qWait(100);
        // A subtraction may be refused several times until the second operand is the smaller one,
        // so up to ten draws are tried, 50 ms apart. An addition stands once both operands have
        // counted.
        for (int tick = 0; tick < 10 && !s.running().isEmpty(); ++tick) {
            s.form->drawProblem();
            QTest::qWait(50);
        }
        QVERIFY(s.running().isEmpty());
        const int a = s.first()->caption().toInt();
        const int b = s.second()->caption().toInt();
        QVERIFY2(a >= 1 && a <= 20 && b >= 1 && b <= 20,
                 qPrintable(s.first()->caption() + u' ' + s.second()->caption()));
        // Computed from the captions left on the screen, whatever numbers the timers stopped at.
        QCOMPARE(s.expected()->caption(), QString::number(operation == 1 ? a + b : a - b));
    }
}

void TestArithmetic::operationChangedWhileAProblemStands() {
    Screen s;
    s.draw(1, QStringLiteral("9"), QStringLiteral("4"));
    s.drop(QStringLiteral("13"));
    QVERIFY(s.smiling());
    // Drops the cue of the right answer, so that the list below holds just what the change of
    // operation asks for.
    s.sounds.clear();

    s.chooseOperation(2);
    QCOMPARE(s.sign()->caption(), QStringLiteral("-"));
    // The old operands under the new operation, though they are gone.
    QCOMPARE(s.expected()->caption(), QStringLiteral("5"));
    QCOMPARE(s.first()->caption(), QString());
    QCOMPARE(s.second()->caption(), QString());
    QCOMPARE(s.slot()->caption(), QString());
    QCOMPARE(s.word()->caption(), QString());
    QVERIFY(!s.smiling() && !s.frowning());
    // Emptying the slot is no answer: the only request is the stop.
    QCOMPARE(s.sounds, QStringList{QStringLiteral("stop")});
    QVERIFY(s.enabled(arithmetic::kDrawTimer));

    // The counting timers are stopped here, so the emptied operands are not sent round again: they
    // read as 0 and give 0 - 0. While the timers run, empty operands draw again instead.
    s.form->drawProblem();
    QCOMPARE(s.expected()->caption(), QStringLiteral("0"));
}

void TestArithmetic::choosingTheChosenOptionAgainChangesNothing_data() {
    QTest::addColumn<int>("range"); // the range button clicked before the draw, 0 for none
    QTest::addColumn<int>("again"); // the option button clicked again
    QTest::addColumn<int>("other"); // another option button of the same group
    QTest::addRow("addition") << 0 << 1 << 2;
    QTest::addRow("range 1-10 as it opens") << 0 << 3 << 5;
    QTest::addRow("range 1-40 clicked") << 6 << 6 << 7;
}

void TestArithmetic::choosingTheChosenOptionAgainChangesNothing() {
    QFETCH(int, range);
    QFETCH(int, again);
    QFETCH(int, other);
    Screen s;
    // Real clicks throughout, since a click on the chosen button is the subject; Screen's helpers
    // would run the handler regardless.
    QTest::mouseClick(s.option(1), Qt::LeftButton);
    if (range)
        QTest::mouseClick(s.option(range), Qt::LeftButton);
    s.form->startDraw();
    s.first()->setCaption(QStringLiteral("9"));
    s.second()->setCaption(QStringLiteral("4"));
    s.form->drawProblem();
    s.drop(QStringLiteral("13"));
    QVERIFY(s.smiling());
    // The praise is kept and compared later, so the repeated clicks may neither clear nor change
    // it.
    const QString word = s.word()->caption();
    QVERIFY(!word.isEmpty());
    s.sounds.clear();

    // By the mouse, by the keyboard's Space and from code; the button stays
    // chosen each time, and so does the other group's.
    QRadioButton *button = s.option(again);
    for (const auto &click : waysToClick(button)) {
        click();
        QVERIFY(button->isChecked());
        QVERIFY(!s.option(other)->isChecked());
        QVERIFY(s.option(1)->isChecked());
        // With no range clicked, option 3 is the chosen one, as at opening.
        QVERIFY(s.option(range ? range : 3)->isChecked());
    }
    QCOMPARE(s.sign()->caption(), QStringLiteral("+"));
    QCOMPARE(s.first()->caption(), QStringLiteral("9"));
    QCOMPARE(s.second()->caption(), QStringLiteral("4"));
    QCOMPARE(s.expected()->caption(), QStringLiteral("13"));
    QCOMPARE(s.slot()->caption(), QStringLiteral("13"));
    QCOMPARE(s.word()->caption(), word);
    QVERIFY(s.smiling());
    QVERIFY(s.sounds.isEmpty()); // not even a stop

    // Another option of the group does what it always did: the operands go.
    QTest::mouseClick(s.option(other), Qt::LeftButton);
    QVERIFY(s.option(other)->isChecked());
    QCOMPARE(s.first()->caption(), QString());
    QCOMPARE(s.second()->caption(), QString());
    // And the first one, chosen again after it, is a choice once more.
    QTest::mouseClick(s.option(again), Qt::LeftButton);
    QVERIFY(s.option(again)->isChecked());
    // In the addition row `other` had turned the sign to minus, so this shows that the first
    // choice took effect again. The range rows leave the sign alone.
    QCOMPARE(s.sign()->caption(), QStringLiteral("+"));
}

void TestArithmetic::startBeforeChoosingAnOperation() {
    Screen s;
    s.first()->setCaption(QStringLiteral("3"));
    // Set up before the start: the box is modal, so startDraw() does not return until something
    // answers it.
    const auto seen = answerNextMessageBox(QMessageBox::Ok);
    s.form->startDraw();
    QVERIFY(seen->seen);
    QCOMPARE(seen->text, QStringLiteral("اختار إحدى العمليات الحسابية"));
    QCOMPARE(seen->title, QStringLiteral("Kelvaro"));
    QCOMPARE(seen->icon, QMessageBox::NoIcon);
    QCOMPARE(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seen->modal);
    // The operand is emptied and the sound stopped although the start is refused; no timer may be
    // left on.
    QCOMPARE(s.first()->caption(), QString());
    QCOMPARE(s.sounds, QStringList{QStringLiteral("stop")});
    for (int number = 1; number <= arithmetic::kTimerCount; ++number)
        QVERIFY(!s.enabled(number));
}

void TestArithmetic::repeatedStartRunsTwoCountingTimers() {
    Screen s;
    s.chooseOperation(1);
    s.form->startDraw();
    SwitchTimer *draw = s.drawTimer();
    // Lets the draw timer use up part of its period, so that a restart by one of the later starts
    // would show in its remaining time.
    QTest::qWait(400);
    // The same range twice, wider and narrower ones, and one met before: after each start just the
    // two timers of that range may run.
    for (const int range : {3, 3, 6, 7, 6, 4}) {
        s.chooseRange(range);
        s.form->startDraw();
        // The table starts at option 3: option 6 reads entry 3.
        const arithmetic::RangeTimers timers = arithmetic::kRangeTimers[range - 3];
        QList<int> expected{timers.first, timers.second};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(s.running(), expected);
    }
    // The draw timer kept the period it started with.
    QVERIFY(draw->isEnabled());
    // After 400 ms at most about 2100 of the 2500 ms remain; the limit of 2200 leaves room for
    // coarse timing, while a restarted timer would be close to 2500.
    QVERIFY2(draw->remainingTime() <= arithmetic::kDrawIntervalMs - 300,
             qPrintable(QString::number(draw->remainingTime())));
}

void TestArithmetic::check_data() {
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QStringList>("sounds");
    QTest::addRow("right") << "7"
                           << "7" << true << QStringList{kRight};
    QTest::addRow("right, a hundred") << "100"
                                      << "100" << true << QStringList{kRight};
    // A wrong answer is taken out again, and its emptied slot is no answer.
    QTest::addRow("wrong") << "7"
                           << "8" << false << QStringList{kWrong};
    // "07" is the same number as "7" but not the same text, and the text decides.
    QTest::addRow("compared as text") << "7"
                                      << "07" << false << QStringList{kWrong};
    QTest::addRow("untrimmed") << "7"
                               << "7 " << false << QStringList{kWrong};
    QTest::addRow("no tile shows 0") << "0"
                                     << "1" << false << QStringList{kWrong};
    // A tile dropped while the operands still run: wrong once, slot emptied.
    QTest::addRow("while drawing") << ""
                                   << "5" << false << QStringList{kWrong};
    QTest::addRow("text from another program") << "12"
                                               << "twelve" << false << QStringList{kWrong};
}

void TestArithmetic::check() {
    QFETCH(QString, expected);
    QFETCH(QString, dropped);
    QFETCH(bool, right);
    QFETCH(QStringList, sounds);
    Screen s;
    s.form->drawProblem(); // enables the slot
    // Written by hand after the draw tick, which might write the label itself; the rows then need
    // no operands.
    s.expected()->setCaption(expected);
    s.drop(dropped);
    QCOMPARE(s.sounds, sounds);
    QCOMPARE(s.smiling(), right);
    QCOMPARE(s.frowning(), !right);
    QCOMPARE(s.word()->caption(), right ? kRightWord : kWrongWord);
    // A right answer stays in the slot and a wrong one is taken out, ready for another try.
    QCOMPARE(s.slot()->caption(), right ? dropped : QString());
}

void TestArithmetic::sameNumberAgainIsNotJudgedAgain() {
    Screen s;
    s.draw(2, QStringLiteral("8"), QStringLiteral("3"));
    s.sounds.clear();
    s.drop(QStringLiteral("5"));
    // The slot already holds 5, so the second drop brings no second cue.
    s.drop(QStringLiteral("5"));
    QCOMPARE(s.sounds, QStringList{kRight});
    // Another number on a right answer is judged anew.
    s.drop(QStringLiteral("6"));
    QCOMPARE(s.sounds, (QStringList{kRight, kWrong}));
    QVERIFY(s.frowning() && !s.smiling());
    QCOMPARE(s.slot()->caption(), QString());
    // A drop on a tile changes nothing.
    QMimeData data;
    data.setText(QStringLiteral("5"));
    TestSeam::board(*s.form)->drop(4, data);
    QCOMPARE(s.element(4)->caption(), QStringLiteral("5"));
    QCOMPARE(s.sounds.size(), 2);
}

void TestArithmetic::answerByTaps() {
    // A tap on a tile, then one on the slot: judged as a dropped answer, with
    // the face, the word and the cue. Offscreen a press's drag is over at once.
    Screen s;
    s.draw(1, QStringLiteral("9"), QStringLiteral("4"));
    s.sounds.clear();
    BoardLabel *thirteen = s.element(board::tileOfNumber(13));
    QTest::mouseClick(thirteen, Qt::LeftButton);
    QVERIFY(thirteen->isHeld());
    // Picking up a tile is not an answer, so nothing is played until the slot is tapped.
    QVERIFY(s.sounds.isEmpty());
    QTest::mouseClick(s.slot(), Qt::LeftButton);
    QVERIFY(!thirteen->isHeld());
    QCOMPARE(s.slot()->caption(), QStringLiteral("13"));
    QVERIFY(s.smiling() && !s.frowning());
    QCOMPARE(s.sounds, QStringList{kRight});
    // A tap on a tile and one on the start button: let go, and the start is done.
    QTest::mouseClick(s.element(board::tileOfNumber(14)), Qt::LeftButton);
    QTest::mouseClick(s.form->findChild<QWidget *>(QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(!s.element(board::tileOfNumber(14))->isHeld());
    QCOMPARE(s.slot()->caption(), QString());
    QVERIFY(!s.smiling());
    // Tile 14 was let go by the start, so this tap has nothing to put into the slot.
    QTest::mouseClick(s.slot(), Qt::LeftButton);
    QCOMPARE(s.slot()->caption(), QString());
}

void TestArithmetic::startClearsTheFeedback() {
    Screen s;
    s.draw(1, QStringLiteral("2"), QStringLiteral("2"));
    s.drop(QStringLiteral("4"));
    QVERIFY(s.smiling());
    // The cue for the right answer is dropped, leaving the stop that the new start asks for.
    s.sounds.clear();
    s.form->startDraw();
    QCOMPARE(s.slot()->caption(), QString());
    QCOMPARE(s.expected()->caption(), QString());
    QCOMPARE(s.word()->caption(), QString());
    QVERIFY(!s.smiling() && !s.frowning());
    QCOMPARE(s.sounds, QStringList{QStringLiteral("stop")});
    // The slot was enabled by the first draw and stays so after a new start, unlike at opening.
    QVERIFY(s.slot()->isEnabled());
}

// Supplies main() with the QApplication that initTestCase() reaches through qApp. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestArithmetic)
#include "test_arithmetic.moc"
