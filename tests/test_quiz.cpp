/*
 * Exercises the multiplication quiz: the shuffle counter alone, then the whole screen with its
 * timers, factor boxes, hidden products and answer slots. Most tests build a Screen, which owns a
 * counter and a window and records what the media player reports. They mainly call startShuffle(),
 * rollFactor() and endShuffle() directly, so that no clock is involved; a few let the real timers
 * run in the event loop. Answers reach a slot as synthetic drag events, judged by the recorded
 * cues and the slot's caption. Slots open at startShuffle() and products are worked out in
 * endShuffle(), so that order matters.
 */
#include "board.h"
#include "controlarray.h"
#include "look.h"
#include "numberboard.h"
#include "quizscreen.h"
#include "shape.h"
#include "shuffle.h"
#include "shuffletimer.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "testprobes.h"
#include "twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <set>

namespace {

// The screen's control of that design name, which must exist.
template <typename Control> Control *control(const QWidget &screen, const QString &name) {
    // The test macros leave a function with a plain return, which does not fit one that returns a
    // pointer. A missing control therefore ends the whole run here, and callers can use the result
    // without a null check.
    auto *found = screen.findChild<Control *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Label3 to Label32: the factor boxes and the expected products.
CaptionLabel *label(const QWidget &screen, int n) {
    return control<CaptionLabel>(screen, QStringLiteral("Label%1").arg(n));
}

// Drops the data on the widget as the window system does: enter, then drop.
bool dropOn(QWidget *target, const QMimeData &data) {
    const QPointF centre = QRectF(target->rect()).center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // QApplication offers the enter to enabled widgets that accept drops, and hands the following
    // drop to the one that took it. Without the enter the drop would reach nobody, and a disabled
    // slot gets neither.
    QDragEnterEvent enter(centre.toPoint(), offered, &data, Qt::NoButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(centre, offered, &data, Qt::NoButton, Qt::NoModifier);
    // Marked as ignored beforehand, so that an accepted event at the end means that a receiver
    // took the drop.
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// An opened test screen with its own shuffle counter, shown offscreen so that
// drops reach it.
struct Screen {
    // Declared before the form, which works on this very counter: it is built first and destroyed
    // last. A fresh counter for each Screen makes the numbers start from 1 whatever other tests
    // have done.
    quiz::ShuffleCounter counter;
    std::unique_ptr<QuizScreen> form = std::make_unique<QuizScreen>(nullptr, counter);
    // Looked up in the form, so it has to stand after it; members are initialised in the order of
    // their declaration.
    MediaPlayer *player = form->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
    QStringList cues; // every play request, in order
    int stops = 0;

    Screen() {
        // Both connections keep the address of this Screen, so the object must stay where it was
        // built.
        QObject::connect(player, &MediaPlayer::played,
                         [this](const QString &name) { cues << name; });
        QObject::connect(player, &MediaPlayer::stopped, [this] { ++stops; });
        form->show();
    }
    BoardLabel *element(int index) const {
        // Tiles and answer slots belong to one control array, Label2. Its index comes from
        // board::tileOfNumber() for a tile and from board::slotOfRow() for a slot.
        return control<BoardLabel>(*form, controlName(QStringLiteral("Label2"), index));
    }
    BoardLabel *slot(int row) const { return element(board::slotOfRow(row)); }
    CaptionLabel *box(int n) const { return label(*form, n); }
    // The label with the product stays hidden from the user, but its caption can still be read. It
    // is empty during a shuffle and filled by endShuffle().
    QString expected(int row) const { return box(QuizScreen::expectedProduct(row))->caption(); }
    // Timer1 to Timer20.
    ShuffleTimer *shuffleTimer(int k) const {
        return control<ShuffleTimer>(*form, QStringLiteral("Timer%1").arg(k));
    }
    SwitchTimer *shuffleEndTimer() const {
        return control<SwitchTimer>(*form, QStringLiteral("Timer21"));
    }

    // A shuffle that the test stops at once, with the given factors (right,
    // left) in every row.
    void setProblems(const std::vector<std::pair<QString, QString>> &factors) {
        // The order counts: startShuffle() opens the slots and clears the old products, the
        // captions then replace whatever the boxes held, and endShuffle() multiplies what it finds
        // in them. The event loop does not run in between, so no timer rolls over the given
        // factors. The list needs at least ten entries, because at() throws beyond its end.
        form->startShuffle();
        for (int row = 1; row <= 10; ++row) {
            box(QuizScreen::rightFactorBox(row))->setCaption(factors.at(row - 1).first);
            box(QuizScreen::leftFactorBox(row))->setCaption(factors.at(row - 1).second);
        }
        form->endShuffle();
        // startShuffle() stops the player, which would count as a stop. Starting from nothing lets
        // a test compare the whole record with what it did itself.
        cues.clear();
        stops = 0;
    }
    // Row r multiplies r by 6, so row 3 expects "18".
    void setTableOfSix() {
        std::vector<std::pair<QString, QString>> factors;
        for (int row = 1; row <= 10; ++row)
            factors.emplace_back(QString::number(row), QStringLiteral("6"));
        setProblems(factors);
    }

    // Presses the tile and lets the drag drop it on the element, inside the
    // press, as a real drag does.
    void dragTile(int number, int target) {
        // The runner receives the QDrag that the press begins and drops its data on the target at
        // once. It remains set on the board afterwards, and the next dragTile() replaces it.
        TestSeam::setDragRunner(*TestSeam::board(*form),
                                [this, target](QDrag &drag, Qt::DropActions) {
                                    dropOn(element(target), *drag.mimeData());
                                });
        // A press without a release is enough. The drop has been dealt with when this returns, so
        // cues and captions can be checked on the next line.
        QTest::mousePress(element(board::tileOfNumber(number)), Qt::LeftButton);
    }
    // Stands for a drag from another program: the text is free, where a tile can give just its own
    // number. The result tells whether the drop was accepted, not whether the answer was right.
    bool dropText(int target, const QString &text) {
        QMimeData data;
        data.setText(text);
        return dropOn(element(target), data);
    }
};

} // namespace

// Functions ending in _data fill the table for the test of the same name, which Qt Test then runs
// once for each row. A Screen is built anew inside the test, so rows and tests do not influence
// one another; reopenedScreenKeepsTheCounter() is the exception, as it works on the counter shared
// by the whole run.
class TestQuiz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void counterCountsToTenAndStartsAgain_data();
    void counterCountsToTenAndStartsAgain();
    void interleavedTicksShareTheCounter_data();
    void interleavedTicksShareTheCounter();
    void reopenedScreenKeepsTheCounter();

    void layout();
    void freshScreen();
    void timersRunAtTheirPeriods_data();
    void timersRunAtTheirPeriods();

    void products_data();
    void products();
    void shuffleOpensEmptiesAndSilences();
    void realShuffleStopsAtTheShuffleEnd();
    void realShuffleTicksInterleave();
    void shuffleDoesNotRestartTheShuffleEnd();

    void answers_data();
    void answers();
    void dropWhileShufflingIsWrong();
    void slotsLookOnlyAtTheirOwnRow();
    void noDropBeforeTheFirstShuffle();
};

void TestQuiz::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestQuiz::counterCountsToTenAndStartsAgain_data() {
    QTest::addColumn<int>("ticks");
    // The text shown and the value kept differ at the tenth tick of a round: it shows "10" while
    // the value has gone back to 0. At the other ticks they are the same number.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::addRow("first tick") << 1 << "1" << 1;
    QTest::addRow("ninth") << 9 << "9" << 9;
    QTest::addRow("tenth shows 10, counter back to 0") << 10 << "10" << 0;
    QTest::addRow("after 10 comes 1") << 11 << "1" << 1;
    QTest::addRow("second round") << 20 << "10" << 0;
    // 10007 ticks are 1000 full rounds and seven more, so the box shows "7".
    QTest::addRow("many rounds") << 10007 << "7" << 7;
}

void TestQuiz::counterCountsToTenAndStartsAgain() {
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    QFETCH(int, value);
    quiz::ShuffleCounter counter;
    QCOMPARE(counter.value(), qint16(0));
    QString last;
    for (int i = 0; i < ticks; ++i) {
        last = counter.tick();
        const int number = last.toInt();
        // Checked at each tick and not just the last one. Text that is no number turns into 0 in
        // toInt() and fails here as well.
        QVERIFY2(number >= 1 && number <= 10, qPrintable(last));
    }
    QCOMPARE(last, shown);
    QCOMPARE(counter.value(), qint16(value));
}

void TestQuiz::interleavedTicksShareTheCounter_data() {
    // Which shuffle timers tick, in order, and what their boxes show then.
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QStringList>("boxes"); // Label3 to Label22, "" when untouched
    QTest::addColumn<int>("value");
    const auto boxes = [](std::initializer_list<std::pair<int, const char *>> shown) {
        // Starts with twenty empty texts and fills in the named ones. The key is the timer's
        // number, counted from 1, so timer 11 lands at index 10, which stands for Label13.
        QStringList texts(20);
        for (const auto &[k, text] : shown)
            texts[k - 1] = QString::fromLatin1(text);
        return texts;
    };
    // Twelve ticks run through 1 to 10 and begin again, so timers 11 and 12 show 1 and 2, and 2 is
    // left in the counter.
    QTest::addRow("each timer once, in order") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                               << boxes({{1, "1"},
                                                         {2, "2"},
                                                         {3, "3"},
                                                         {4, "4"},
                                                         {5, "5"},
                                                         {6, "6"},
                                                         {7, "7"},
                                                         {8, "8"},
                                                         {9, "9"},
                                                         {10, "10"},
                                                         {11, "1"},
                                                         {12, "2"}})
                                               << 2;
    // The four ticks give 1, 2, 3 and 4. Timer 1 gets the first, third and fourth, so its box ends
    // at 4 and the 3 is overwritten.
    QTest::addRow("a box keeps its last tick")
        << QList<int>{1, 2, 1, 1} << boxes({{1, "4"}, {2, "2"}}) << 4;
    // Timer 11 takes 1, timers 1 to 5 take 2 to 6, timer 12 takes 7. The second round of timers 1
    // to 5 gives 8, 9, 10, 1 and 2, and timer 13 ends with 3.
    QTest::addRow("fast rows tick between slow ones")
        << QList<int>{11, 1, 2, 3, 4, 5, 12, 1, 2, 3, 4, 5, 13}
        << boxes(
               {{1, "8"}, {2, "9"}, {3, "10"}, {4, "1"}, {5, "2"}, {11, "1"}, {12, "7"}, {13, "3"}})
        << 3;
    QTest::addRow("one timer alone wraps")
        << QList<int>{20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20} << boxes({{20, "1"}}) << 1;
    // Nine ticks of timer 1 reach 9. The tenth belongs to timer 20, whose box shows 10 while the
    // counter returns to 0.
    QTest::addRow("the wrap falls on the last box")
        << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 20} << boxes({{1, "9"}, {20, "10"}}) << 0;
}

void TestQuiz::interleavedTicksShareTheCounter() {
    QFETCH(QList<int>, ticks);
    QFETCH(QStringList, boxes);
    QFETCH(int, value);
    Screen s;
    // rollFactor() does the work of one timer tick, so the order of ticks is exactly that of the
    // list. It needs no shuffle to be running.
    for (int k : ticks)
        s.form->rollFactor(k);
    for (int k = 1; k <= 20; ++k)
        QCOMPARE(s.box(k + 2)->caption(), boxes.at(k - 1));
    QCOMPARE(s.counter.value(), qint16(value));
}

void TestQuiz::reopenedScreenKeepsTheCounter() {
    // The program's own counter, which outlives every window.
    quiz::ShuffleCounter &counter = QuizScreen::runCounter();
    auto form = std::make_unique<QuizScreen>(nullptr);
    // Thirteen ticks pass the wrap once: from 0 they leave 3, and Label7 shows "3". Value and text
    // agree because the last tick is not a tenth one, where they would be 0 and "10". The other
    // tests use counters of their own, so they do not shift this one.
    for (int i = 0; i < 13; ++i)
        form->rollFactor(5);
    const qint16 left = counter.value();
    const QString lastShown = label(*form, 7)->caption();
    QCOMPARE(QString::number(left), lastShown);
    // The first window is gone before the second is built, so the value can survive just in the
    // counter itself.
    form.reset();

    form = std::make_unique<QuizScreen>(nullptr);
    QCOMPARE(counter.value(), left);
    QCOMPARE(label(*form, 7)->caption(), QString()); // the controls start anew
    form->startShuffle();                            // a shuffle does not reset it
    QCOMPARE(counter.value(), left);
    form->rollFactor(1);
    // The next tick goes on from the value left: after 3 the box shows "4". The shuffle's timers
    // are on by now, but the event loop has not run, so they have added nothing.
    QCOMPARE(label(*form, 3)->caption(), QString::number(left % 10 + 1));
}

void TestQuiz::layout() {
    Screen s;
    QuizScreen &f = *s.form;
    // Design measures are in twips, 15 to a pixel at 96 dots per inch: 12435 by 9240 is 829 by 616
    // pixels.
    QCOMPARE(f.size(), twipsSize(12435, 9240));
    // A missing control gives a null rectangle, so the comparison fails with a message instead of
    // following a null pointer.
    const auto at = [&](const QString &name) {
        const QWidget *w = f.findChild<QWidget *>(name);
        return w ? w->geometry() : QRect();
    };
    // Heights of the multiplication signs from row 1 to row 10. They differ from row to row, while
    // the equals signs all have 855, so they have to be listed.
    const int times[] = {615, 495, 735, 615, 615, 735, 855, 855, 855, 855};
    for (int row = 1; row <= 10; ++row) {
        const int top = 240 + 720 * (row - 1);
        // Row 1 has its numbers the other way round: Label3 is right and Label4 left. From row 2
        // on the right box has the even number, so row 2 has Label6 and Label5, and row 10 has
        // Label22 and Label21. The order in which factors are read depends on this.
        const QString right =
            row == 1 ? QStringLiteral("Label3") : QStringLiteral("Label%1").arg(2 * row + 2);
        const QString left =
            row == 1 ? QStringLiteral("Label4") : QStringLiteral("Label%1").arg(2 * row + 1);
        QCOMPARE(at(right), twipsRect(11640, top, 615, 495));
        QCOMPARE(at(left), twipsRect(10080, top, 615, 495));
        // The signs alternate in the array Label1: index 0 is the first row's multiplication sign
        // and index 1 its equals sign, up to 18 and 19 in row 10.
        QCOMPARE(at(QStringLiteral("Label1(%1)").arg(2 * row - 2)),
                 twipsRect(10920, top - 120, 495, times[row - 1]));
        QCOMPARE(at(QStringLiteral("Label1(%1)").arg(2 * row - 1)),
                 twipsRect(9480, top - 120, 495, 855));
        QCOMPARE(at(QStringLiteral("Label2(%1)").arg(board::slotOfRow(row))),
                 twipsRect(8280, top, 975, 615));
        // The window itself is shown, so this is false because the label is hidden and not because
        // its parent is.
        QVERIFY(!s.box(QuizScreen::expectedProduct(row))->isVisible());
    }
    const CaptionLabel *box = s.box(3);
    QCOMPARE(box->font().family(), look::kSansFamily);
    QCOMPARE(box->font().pixelSize(), pointsToPixels(18));
    QVERIFY(box->font().bold());
    QCOMPARE(box->palette().color(QPalette::Window), look::kPanelColour);
    QCOMPARE(box->frameShape(), QFrame::Box);
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("Label1(0)"))->text(), QStringLiteral("\u00d7"));
    QCOMPARE(f.findChild<QLabel *>(QStringLiteral("Label1(1)"))->text(), QStringLiteral("="));
    QCOMPARE(at(QStringLiteral("Shape1")), twipsRect(240, 120, 7335, 8535));
    QCOMPARE(at(QStringLiteral("Shape2")), twipsRect(8280, 7680, 3975, 1455));
    QCOMPARE(at(QStringLiteral("Command1")), twipsRect(10440, 8040, 1575, 855));
    QCOMPARE(at(QStringLiteral("Command3")), twipsRect(8640, 8040, 1575, 855));
    QCOMPARE(f.findChild<QAbstractButton *>(QStringLiteral("Command1"))->text(),
             QStringLiteral("خلط الأرقام"));
    // The tile board of this screen: tile "1" at the top right, "100" at the bottom left.
    QCOMPARE(s.element(board::tileOfNumber(1))->geometry(), twipsRect(6840, 240, 615, 735));
    QCOMPARE(s.element(board::tileOfNumber(100))->geometry(),
             twipsRect(6840 - 6480, 240 + 7560, 615, 735));
    // The shapes lie behind every control: first in the stacking order.
    const QObjectList stack = f.children();
    // Qt keeps child widgets in stacking order with the lowest first, so a smaller index lies
    // further back. A shape above the tiles would cover them and take their mouse presses.
    const qsizetype firstControl = stack.indexOf(s.element(0));
    QVERIFY(firstControl >= 0);
    for (const char *shape : {"Shape1", "Shape2"})
        QVERIFY(stack.indexOf(f.findChild<Shape *>(QLatin1String(shape))) < firstControl);
}

void TestQuiz::freshScreen() {
    Screen s;
    // Label3 to Label22 are the twenty factor boxes, Label23 to Label32 the ten products.
    for (int n = 3; n <= 32; ++n)
        QCOMPARE(s.box(n)->caption(), QString());
    for (int row = 1; row <= 10; ++row)
        QVERIFY(!s.slot(row)->isEnabled());
    for (int k = 1; k <= 20; ++k) {
        QVERIFY(!s.shuffleTimer(k)->isOn());
        // The periods are already set while the timers are off. Two timers serve a row, so timers
        // 1 to 10 belong to rows 1 to 5.
        QCOMPARE(s.shuffleTimer(k)->interval(),
                 k <= 10 ? quiz::kUpperRowsIntervalMs : quiz::kLowerRowsIntervalMs);
    }
    // This timer runs from the opening of the window, whether or not a shuffle is on, so
    // endShuffle() must also cope with boxes that are still empty.
    QVERIFY(s.shuffleEndTimer()->isActive());
    QCOMPARE(s.shuffleEndTimer()->interval(), quiz::kShuffleEndIntervalMs);
    // Its ticks before any shuffle make every product "0".
    s.form->endShuffle();
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(s.expected(row), QStringLiteral("0"));
}

void TestQuiz::timersRunAtTheirPeriods_data() {
    // The timers Timer<first> to Timer<last>, the constant of their period,
    // and the period the screen has always had.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("constant");
    QTest::addColumn<int>("period");
    // The factors of rows 1 to 5 roll every 50 ms, those of rows 6 to 10
    // every 70 ms; a shuffle ends on the next of the ticks that come every
    // two seconds from the window's opening.
    QTest::addRow("shuffle, rows 1 to 5") << 1 << 10 << quiz::kUpperRowsIntervalMs << 50;
    QTest::addRow("shuffle, rows 6 to 10") << 11 << 20 << quiz::kLowerRowsIntervalMs << 70;
    QTest::addRow("shuffle end") << 21 << 21 << quiz::kShuffleEndIntervalMs << 2000;
}

void TestQuiz::timersRunAtTheirPeriods() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, constant);
    QFETCH(int, period);
    // The program's constant is held against a plain number. The checks below use the constant, so
    // without this line a changed period would go unnoticed.
    QCOMPARE(constant, period);
    Screen s;
    s.form->startShuffle();
    for (int k = first; k <= last; ++k) {
        const QString name = QStringLiteral("Timer%1").arg(k);
        // Timer1 to Timer20 and Timer21 are of different types. The search for a ShuffleTimer
        // finds nothing for Timer21, and the other branch looks it up as a SwitchTimer.
        if (auto *shuffle = s.form->findChild<ShuffleTimer *>(name)) {
            QVERIFY2(shuffle->isOn(), qPrintable(name));
            QCOMPARE(shuffle->interval(), constant);
        } else {
            auto *running = s.form->findChild<SwitchTimer *>(name);
            QVERIFY2(running, qPrintable(name));
            QVERIFY2(running->isActive(), qPrintable(name));
            QCOMPARE(running->interval(), constant);
        }
    }
}

void TestQuiz::products_data() {
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("product");
    QTest::addRow("small") << "3"
                           << "4"
                           << "12";
    QTest::addRow("largest") << "10"
                             << "10"
                             << "100";
    QTest::addRow("by one") << "1"
                            << "7"
                            << "7";
    // An empty box counts as zero, so the product is "0" and not an empty text.
    QTest::addRow("empty right box") << ""
                                     << "7"
                                     << "0";
    QTest::addRow("empty left box") << "9"
                                    << ""
                                    << "0";
    QTest::addRow("both empty") << ""
                                << ""
                                << "0";
}

void TestQuiz::products() {
    QFETCH(QString, right);
    QFETCH(QString, left);
    QFETCH(QString, product);
    QCOMPARE(quiz::productText(right, left), product);
    QCOMPARE(quiz::productText(left, right), product);
    // On the screen, in every row, row 1's boxes the other way round included.
    for (int row = 1; row <= 10; ++row) {
        // A new screen for each row leaves the other rows empty, so a product taken from the wrong
        // row's boxes would show up as "0" for factors that give something else.
        Screen s;
        s.box(QuizScreen::rightFactorBox(row))->setCaption(right);
        s.box(QuizScreen::leftFactorBox(row))->setCaption(left);
        s.form->endShuffle();
        QCOMPARE(s.expected(row), product);
    }
}

void TestQuiz::shuffleOpensEmptiesAndSilences() {
    Screen s;
    s.setTableOfSix();
    s.dragTile(18, board::slotOfRow(3));
    s.dragTile(6, board::slotOfRow(1));
    QCOMPARE(s.cues, (QStringList{board::kRightCue, board::kRightCue}));
    // Label3 is row 1's right factor, "1" in the table of six. It has to be the same after the
    // shuffle begins, since the boxes change at a tick and not at the start.
    const QString before = s.box(3)->caption();
    s.cues.clear();

    s.form->startShuffle();
    // The right answers are emptied without a sound of their own, the sound is
    // stopped, the problems are gone and the factors roll on from where they stood.
    QCOMPARE(s.cues, QStringList());
    // setProblems() has set the count back to 0 and the two drops add no stop, so this one stop
    // comes from startShuffle().
    QCOMPARE(s.stops, 1);
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(s.slot(row)->isEnabled());
        QCOMPARE(s.slot(row)->caption(), QString());
        QCOMPARE(s.expected(row), QString());
    }
    QCOMPARE(s.box(3)->caption(), before);
    for (int k = 1; k <= 20; ++k)
        QVERIFY(s.shuffleTimer(k)->isOn());
}

void TestQuiz::realShuffleStopsAtTheShuffleEnd() {
    Screen s;
    QSignalSpy stopped(s.shuffleEndTimer(), &QTimer::timeout);
    s.form->startShuffle();
    // The end tick comes at most 2000 ms after the start; the rest of the 5000 is room for a slow
    // machine. wait() returns after the signal's direct receivers have run, so the shuffle has
    // ended by then.
    QVERIFY(stopped.wait(5000));
    for (int k = 1; k <= 20; ++k)
        QVERIFY(!s.shuffleTimer(k)->isOn());
    // The factors are whatever the timers left, so the expected product is worked out from the
    // captions on the screen.
    for (int row = 1; row <= 10; ++row) {
        const QString right = s.box(QuizScreen::rightFactorBox(row))->caption();
        const QString left = s.box(QuizScreen::leftFactorBox(row))->caption();
        QCOMPARE(s.expected(row), quiz::productText(right, left));
    }
    // The boxes stand still until the next shuffle.
    const QString shown = s.box(3)->caption();
    // 200 ms cover more than two periods of either speed, so a timer still running would have
    // changed the box.
    QTest::qWait(200);
    QCOMPARE(s.box(3)->caption(), shown);
}

void TestQuiz::realShuffleTicksInterleave() {
    // If the twenty timers ticked in lockstep, each round would add exactly
    // ten to the counter and a box would show the same number at every tick:
    // every test the same problems. Their ticks interleave, so the boxes roll.
    Screen s;
    s.shuffleEndTimer()->stop();            // here only the rolling matters
    std::map<int, std::set<QString>> shown; // by timer, what its box showed
    // First, middle and last timer of both speeds: 1, 5 and 10 tick every 50 ms, 11, 15 and 20
    // every 70 ms.
    for (int k : {1, 5, 10, 11, 15, 20})
        connect(s.shuffleTimer(k), &ShuffleTimer::timeout, this,
                [&, k] { shown[k].insert(s.box(k + 2)->caption()); });
    s.form->startShuffle();
    // A timer enters the map at its first tick, and all_of() is true for an empty map, so the size
    // has to be checked too. Three different numbers in a box rule out lockstep, where it would
    // repeat a single one.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(shown.begin(), shown.end(),
                                         [](const auto &box) { return box.second.size() >= 3; }) &&
                                 shown.size() == 6,
                             10000);
}

void TestQuiz::shuffleDoesNotRestartTheShuffleEnd() {
    Screen s;
    // Lets the end timer run down to about 1700 ms, so that a restart to 2000 would be clearly
    // seen below.
    QTest::qWait(300);
    SwitchTimer *end = s.shuffleEndTimer();
    const int before = end->remainingTime();
    // remainingTime() is -1 for a timer that is not running, hence the lower bound.
    QVERIFY(before >= 0 && before < quiz::kShuffleEndIntervalMs);
    s.form->startShuffle();
    s.form->startShuffle(); // a second press does not lengthen the shuffle either
    QVERIFY(end->isActive());
    // Time can just have passed since the first reading. A larger value would mean that one of the
    // two presses had started the timer again.
    QVERIFY2(end->remainingTime() <= before, qPrintable(QString::number(end->remainingTime())));
}

void TestQuiz::answers_data() {
    // Drops on row 3 of a table of six, which expects "18". A drop is a tile
    // number dragged from the board, or text from another program.
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QStringList>("cues");
    QTest::addColumn<QString>("slot");
    const QString right = board::kRightCue;
    const QString wrong = board::kWrongCue;
    QTest::addRow("right tile stays") << QStringList{"tile 18"} << QStringList{right} << "18";
    QTest::addRow("wrong tile is emptied, one cue")
        << QStringList{"tile 19"} << QStringList{wrong} << "";
    // The second drop leaves the caption as it was, and without a change there is no second
    // judgement: two drops, one cue.
    QTest::addRow("the same number again sounds nothing")
        << QStringList{"tile 18", "tile 18"} << QStringList{right} << "18";
    // 24 is the right answer of row 4 in this table, but row 3 has to refuse it and lose its right
    // answer too.
    QTest::addRow("wrong over right empties")
        << QStringList{"tile 18", "tile 24"} << QStringList{right, wrong} << "";
    QTest::addRow("right after wrong")
        << QStringList{"tile 19", "tile 18"} << QStringList{wrong, right} << "18";
    // Answers are compared as text. This row and the next three would all equal 18 as numbers, and
    // each is wrong.
    QTest::addRow("trailing blank") << QStringList{"text 18 "} << QStringList{wrong} << "";
    QTest::addRow("leading blank") << QStringList{"text  18"} << QStringList{wrong} << "";
    QTest::addRow("decimal point") << QStringList{"text 18.0"} << QStringList{wrong} << "";
    QTest::addRow("leading zero") << QStringList{"text 018"} << QStringList{wrong} << "";
    QTest::addRow("outside text, right") << QStringList{"text 18"} << QStringList{right} << "18";
    // Shown as rich text this would look like a plain 18 on the screen.
    QTest::addRow("markup is text") << QStringList{"text <b>18</b>"} << QStringList{wrong} << "";
}

void TestQuiz::answers() {
    QFETCH(QStringList, drops);
    QFETCH(QStringList, cues);
    QFETCH(QString, slot);
    Screen s;
    s.setTableOfSix();
    QCOMPARE(s.expected(3), QStringLiteral("18"));
    for (const QString &drop : drops) {
        // Takes what follows the first blank and keeps further blanks: "text  18" gives " 18" and
        // "text 18 " gives "18 ". The rows about blanks depend on it.
        const QString what = drop.section(QLatin1Char(' '), 1);
        if (drop.startsWith(QStringLiteral("tile")))
            s.dragTile(what.toInt(), board::slotOfRow(3));
        else
            QVERIFY(s.dropText(board::slotOfRow(3), what));
    }
    // The whole list is compared, so an extra cue, for instance from emptying the slot after a
    // wrong answer, fails as well.
    QCOMPARE(s.cues, cues);
    QCOMPARE(s.slot(3)->caption(), slot);
    // Nothing else on the screen moved.
    QCOMPARE(s.expected(3), QStringLiteral("18"));
    for (int row = 1; row <= 10; ++row)
        if (row != 3)
            QCOMPARE(s.slot(row)->caption(), QString());
}

void TestQuiz::dropWhileShufflingIsWrong() {
    // Before the shuffle-end timer has stopped the shuffle there is no problem
    // to answer: whatever is dropped is wrong and taken out again, with one
    // wrong-answer cue.
    Screen s;
    s.form->startShuffle();
    s.cues.clear();
    s.dragTile(18, board::slotOfRow(3));
    QCOMPARE(s.cues, QStringList{board::kWrongCue});
    QCOMPARE(s.slot(3)->caption(), QString());
    QCOMPARE(s.expected(3), QString());
}

void TestQuiz::slotsLookOnlyAtTheirOwnRow() {
    Screen s;
    // Rows 2 and 5 both expect "20"; row 7's boxes are empty, so it expects "0".
    std::vector<std::pair<QString, QString>> factors(10,
                                                     {QStringLiteral("1"), QStringLiteral("1")});
    // Row r has index r - 1: index 1 is row 2 with 4 times 5, and index 4 is row 5 with 10 times
    // 2.
    factors[1] = {QStringLiteral("4"), QStringLiteral("5")};
    factors[4] = {QStringLiteral("10"), QStringLiteral("2")};
    factors[6] = {QString(), QString()};
    s.setProblems(factors);
    // The same tile goes to four rows. Rows 2 and 5 keep it; row 1 expects "1" and row 7 "0", so
    // both are emptied although 20 is right elsewhere.
    s.dragTile(20, board::slotOfRow(2));
    s.dragTile(20, board::slotOfRow(5));
    s.dragTile(20, board::slotOfRow(1));
    s.dragTile(20, board::slotOfRow(7));
    QCOMPARE(s.cues,
             (QStringList{board::kRightCue, board::kRightCue, board::kWrongCue, board::kWrongCue}));
    QCOMPARE(s.slot(2)->caption(), QStringLiteral("20"));
    QCOMPARE(s.slot(5)->caption(), QStringLiteral("20"));
    QCOMPARE(s.slot(1)->caption(), QString());
    QCOMPARE(s.slot(7)->caption(), QString());
}

void TestQuiz::noDropBeforeTheFirstShuffle() {
    Screen s;
    s.form->endShuffle();
    // endShuffle() has just made every product "0", so this text would be the right answer if the
    // slot took it. It is still disabled, and the drop must be refused.
    QVERIFY(!s.dropText(board::slotOfRow(1), QStringLiteral("0")));
    s.dragTile(18, board::slotOfRow(3));
    QCOMPARE(s.slot(1)->caption(), QString());
    QCOMPARE(s.slot(3)->caption(), QString());
    // Neither a right nor a wrong cue: a refused drop is not judged.
    QCOMPARE(s.cues, QStringList());
}

QTEST_MAIN(TestQuiz)
#include "test_quiz.moc"
