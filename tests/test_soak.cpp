// Every screen opened from the main menu and left by its back button (the
// read-me screen by its close button) many times over, each time used a little:
// what a closed screen leaves behind (objects, timers, sound voices) must not
// pile up, memory must stay flat after a warm-up, and what the screens keep for
// the whole run must still be right after many openings.
//
// KELVARO_SOAK_CYCLES sets the openings of each screen (warm-up included) for a
// longer run; KELVARO_SOAK_SOUND_SERVER says a sound server is there to play
// the cues, and the test waits for the output to be ready.

#include "arithmetic.h"
#include "arithmeticscreen.h"
#include "board.h"
#include "captionlabel.h"
#include "countingscreen.h"
#include "countstate.h"
#include "imagebox.h"
#include "look.h"
#include "mainmenu.h"
#include "numberboard.h"
#include "numberwords.h"
#include "numeric.h"
#include "quizscreen.h"
#include "screenwindow.h"
#include "shuffle.h"
#include "shuffletimer.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "testprobes.h"
#include "testsupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmapCache>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <malloc.h>

#include <functional>
#include <map>
#include <mutex>
#include <unordered_set>

// Qt calls the tools' hooks in this table from every QObject's constructor and
// destructor (the table debugging tools use; its layout is part of Qt's ABI).
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

// Every QObject alive, as Qt's object hooks report them: parentless ones too,
// which no walk of the object tree would find.
struct LiveObjects {
    std::mutex mutex;
    std::unordered_set<QObject *> objects;

    static LiveObjects &instance() {
        static auto *live = new LiveObjects; // outlives every object's destructor
        return *live;
    }
    static void added(QObject *object) {
        LiveObjects &live = instance();
        const std::lock_guard guard(live.mutex);
        live.objects.insert(object);
    }
    static void removed(QObject *object) {
        LiveObjects &live = instance();
        const std::lock_guard guard(live.mutex);
        live.objects.erase(object);
    }
};

enum HookIndex { HookDataVersion = 0, HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };

// Qt's own workers and caches, which come and go on timers of their own
// whatever the screens do: the pixmap cache's flush timer runs while the cache
// holds something, and the threads of Qt's thread pool (which scales large
// pictures, among others) end after half a minute without work.
bool isQtWorker(const QObject *object) {
    const char *name = object->metaObject()->className();
    return object->thread() != qApp->thread() || qstrcmp(name, "QPMCache") == 0 ||
           qstrcmp(name, "QThreadPoolThread") == 0;
}

// What is alive between two openings.
struct Census {
    qsizetype objects = 0;
    qsizetype widgets = 0;
    qsizetype windows = 0;
    qsizetype timers = 0;
    int voices = 0;
    int cueVoice = 0;
    std::map<QString, int> classes; // live objects by class

    static Census take() {
        // What a closed screen handed to deleteLater() goes first, as it would
        // in the menu's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Census c;
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        LiveObjects &live = LiveObjects::instance();
        const std::lock_guard guard(live.mutex);
        for (QObject *object : live.objects) {
            if (isQtWorker(object))
                continue;
            ++c.objects;
            ++c.classes[QString::fromLatin1(object->metaObject()->className())];
            c.timers += dispatcher->registeredTimers(object).size();
        }
        c.widgets = QApplication::allWidgets().size();
        c.windows = QApplication::topLevelWidgets().size();
        c.voices = TestSeam::liveVoices<MediaPlayer>();
        c.cueVoice = TestSeam::cueVoice(AudioOutput::instance());
        return c;
    }

    QString summary() const {
        return QStringLiteral("%1 objects, %2 widgets, %3 windows, %4 timers, %5 voices")
            .arg(objects)
            .arg(widgets)
            .arg(windows)
            .arg(timers)
            .arg(voices);
    }

    // The classes of which there are more or fewer objects than in `before`.
    QString differenceFrom(const Census &before) const {
        QStringList changes;
        std::map<QString, int> all = classes;
        for (const auto &[name, count] : before.classes)
            all[name];
        for (const auto &[name, count] : all) {
            const auto was = before.classes.find(name);
            const int then = was == before.classes.end() ? 0 : was->second;
            if (count != then)
                changes << QStringLiteral("%1 %2 -> %3").arg(name).arg(then).arg(count);
        }
        return changes.join(QStringLiteral(", "));
    }
};

// The proportional set size of this process, in kB, in all and of its
// anonymous memory (the heap: where leaks show), and of the files it maps,
// which changes as other processes map or let go of the same libraries.
struct Pss {
    qint64 all = -1;
    qint64 anonymous = -1;
    qint64 files = -1;

    static Pss now() {
        // Memory freed by closed screens goes back to the system first, so that
        // the figure shows what is held rather than what malloc keeps at hand.
        malloc_trim(0);
        Pss pss;
        QFile file(QStringLiteral("/proc/self/smaps_rollup"));
        if (!file.open(QIODevice::ReadOnly))
            return pss;
        const auto value = [](const QByteArray &line) {
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        };
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                pss.all = value(line);
            else if (line.startsWith("Pss_Anon:"))
                pss.anonymous = value(line);
            else if (line.startsWith("Pss_File:"))
                pss.files = value(line);
        }
        return pss;
    }
};

// Qt's styles keep what they draw in Qt's pixmap cache, under keys that name
// the widget's palette, so every opening of a screen adds new drawings until
// the cache reaches its limit (10 MB), after some sixty openings of the counting
// screen. A program in use for a while has it full; so has this test from the
// start, or the cache filling up would show as growth.
void fillPixmapCache() {
    constexpr int kSide = 64;
    constexpr qint64 kFillerKb = kSide * kSide * 4 / 1024;
    for (qint64 kb = 0; kb <= QPixmapCache::cacheLimit(); kb += kFillerKb) {
        // Each a pixmap of its own: copies of one would share their pixels.
        QImage filler(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        filler.fill(QColor::fromRgb(QRgb(kb)));
        QPixmapCache::insert(QStringLiteral("soak filler %1").arg(kb), QPixmap::fromImage(filler));
    }
}

// The offscreen platform cannot raise a window, and says so each time the main
// menu comes back: a thousand lines that would bury a failure's message.
QtMessageHandler qtTestHandler = nullptr;
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtWarningMsg && text == QLatin1String("This plugin does not support raise()"))
        return;
    qtTestHandler(type, context, text);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Openings of each screen before memory is measured: by then every sound the
// soak plays is decoded and kept, and Qt's caches of fonts and drawings hold
// what the screens need.
constexpr int kWarmUpCycles = 30;

int cyclesPerScreen() {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("KELVARO_SOAK_CYCLES", &ok);
    if (ok && asked > 0)
        return asked;
    // The sanitizers make every opening several times slower.
    return kSanitized ? 2 * kWarmUpCycles : 200;
}

// What went wrong inside an open screen. The screen is left in any case, so
// that a fault fails the cycle rather than hanging the modal loop.
struct Faults {
    QStringList list;
    void expect(bool ok, const QString &what) {
        if (!ok)
            list << what;
    }
};

template <typename T> T *control(QWidget *screen, const QString &name, Faults &faults) {
    T *found = screen->findChild<T *>(name);
    faults.expect(found, QStringLiteral("no control %1").arg(name));
    return found;
}

// Presses the tile that shows `number` as the child does; the drag it starts
// ends on `slot`, dropped as the window system delivers a drop.
void dragTile(NumberBoard &board, int number, QWidget *slot) {
    TestSeam::setDragRunner(board, [slot](QDrag &drag, Qt::DropActions allowed) {
        dropOn(slot, *drag.mimeData(), allowed);
    });
    QTest::mouseClick(board.elements()[board::tileOfNumber(number)], Qt::LeftButton);
    TestSeam::setDragRunner(board, {});
}

// After a cue the output's cue belongs to the screen's player; a stop leaves
// the output's cue to no voice.
void expectCueOwner(int voice, Faults &faults) {
    const int owner = TestSeam::cueVoice(AudioOutput::instance());
    faults.expect(
        owner == voice,
        QStringLiteral("the output's cue belongs to voice %1, not %2").arg(owner).arg(voice));
}

// A player's cues since the spy started.
QStringList cues(const QSignalSpy &spy) {
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).toString();
    return names;
}

// What the screens keep for the whole run, as the last closed screen left it.
struct RunLong {
    bool known = false;
    std::array<std::int16_t, arithmetic::kTimerCount + 1> counters{};
    qint16 shuffleCounter = 0;
    double countValue = 0;
    double countStep = 0;
    double countEnd = 0;
};

std::array<std::int16_t, arithmetic::kTimerCount + 1> runCounters() {
    std::array<std::int16_t, arithmetic::kTimerCount + 1> values{};
    for (int timer = 1; timer <= arithmetic::kTimerCount; ++timer)
        values[size_t(timer)] = arithmetic::Counters::run().value(timer);
    return values;
}

RunLong runLongNow() {
    RunLong now;
    now.known = true;
    now.counters = runCounters();
    now.shuffleCounter = QuizScreen::runCounter().value();
    const CountState &count = CountingScreen::state();
    now.countValue = count.countValue;
    now.countStep = count.countStep;
    now.countEnd = count.countEnd;
    return now;
}

// One use of an open screen; `cycle` varies what is done from one opening to
// the next. Every use ends by leaving the screen.
using Use = std::function<void(QWidget *screen, int cycle, Faults &faults)>;

struct ScreenUse {
    const char *command; // the main menu's command
    Use use;
};

void clickBack(QWidget *screen, const char *button, Faults &faults) {
    if (auto *back = control<QToolButton>(screen, QLatin1String(button), faults))
        QTest::mouseClick(back, Qt::LeftButton);
}

// The counting screen: a start with numbers typed into the boxes, two or three
// steps of the count, a picture chosen for the grid; every other opening is
// left while the count runs, with the sound switched off.
void useCounting(QWidget *screen, int cycle, Faults &faults) {
    auto *form = qobject_cast<CountingScreen *>(screen);
    auto *start = control<QLineEdit>(screen, QStringLiteral("Text1"), faults);
    auto *end = control<QLineEdit>(screen, QStringLiteral("Text2"), faults);
    auto *numeral = control<CaptionLabel>(screen, QStringLiteral("Label1"), faults);
    auto *words = control<CaptionLabel>(screen, QStringLiteral("Label2"), faults);
    auto *step = control<SwitchTimer>(screen, QStringLiteral("Timer1"), faults);
    auto *gate = control<SwitchTimer>(screen, QStringLiteral("Timer4"), faults);
    auto *pictureTimer = control<SwitchTimer>(screen, QStringLiteral("Timer5"), faults);
    auto *player = control<MediaPlayer>(screen, QStringLiteral("MediaPlayer1"), faults);
    auto *soundSwitch = control<QCheckBox>(screen, QStringLiteral("Check1"), faults);
    auto *startButton = control<QToolButton>(screen, QStringLiteral("Command1"), faults);
    if (!form || !start || !end || !numeral || !words || !step || !gate || !pictureTimer ||
        !player || !soundSwitch || !startButton) {
        clickBack(screen, "Command4", faults);
        return;
    }
    // Opened afresh: the controls as designed, whatever the last opening left.
    faults.expect(start->text().isEmpty() && end->text().isEmpty() &&
                      numeral->caption().isEmpty() && words->caption().isEmpty(),
                  QStringLiteral("boxes or numeral not empty at opening"));
    faults.expect(!step->isActive() && !gate->isActive() && pictureTimer->isActive(),
                  QStringLiteral("timers not as designed at opening"));
    faults.expect(soundSwitch->isChecked(), QStringLiteral("sound switch off at opening"));
    // The word table is filled afresh at every opening, never added to.
    faults.expect(CountingScreen::state().numberWords == numberWordTable(),
                  QStringLiteral("word table changed"));

    const int first = cycle % 10 + 1;
    const int last = first + 2;
    QSignalSpy played(player, &MediaPlayer::played);
    QTest::keyClicks(start, QString::number(first));
    QTest::keyClicks(end, QString::number(last));
    QTest::mouseClick(startButton, Qt::LeftButton);
    const CountState &count = CountingScreen::state();
    faults.expect(step->isActive() && gate->isActive(), QStringLiteral("start left a timer off"));
    faults.expect(count.countValue == first && count.countStep == 1 && count.countEnd == last,
                  QStringLiteral("count fields %1 %2 %3 after start %4 to %5")
                      .arg(count.countValue)
                      .arg(count.countStep)
                      .arg(count.countEnd)
                      .arg(first)
                      .arg(last));

    const bool leaveRunning = cycle % 2 == 1;
    const int steps = leaveRunning ? 1 : 3;
    QStringList expectedCues;
    for (int n = first; n < first + steps; ++n) {
        form->showNextNumber();
        expectedCues << QStringLiteral("\\wav\\%1.mp3").arg(n);
    }
    const int shown = first + steps - 1;
    faults.expect(numeral->caption() == numeralText(shown),
                  QStringLiteral("numeral %1 after %2 steps from %3")
                      .arg(numeral->caption())
                      .arg(steps)
                      .arg(first));
    faults.expect(words->caption() == wordsFor(count.numberWords, shown),
                  QStringLiteral("words for %1").arg(shown));
    faults.expect(cues(played) == expectedCues,
                  QStringLiteral("cues %1").arg(cues(played).join(u' ')));
    faults.expect(count.countValue == shown + 1, QStringLiteral("count value not advanced"));
    expectCueOwner(TestSeam::voice(*player), faults);
    faults.expect(step->isActive() == leaveRunning,
                  QStringLiteral("step timer %1 with %2 shown, end %3")
                      .arg(step->isActive() ? "on" : "off")
                      .arg(shown)
                      .arg(last));
    int cellsShown = 0;
    for (int i = 0; i < 50; ++i)
        if (auto *cell = screen->findChild<ImageBox *>(QStringLiteral("Image1(%1)").arg(i)))
            cellsShown += cell->isHidden() ? 0 : 1;
    faults.expect(cellsShown == shown,
                  QStringLiteral("%1 cells for %2").arg(cellsShown).arg(shown));

    // A picture for the grid: the star, the fish or the apple in turn.
    const std::array<std::pair<const char *, const char *>, 3> pictureChoices{
        {{"Option4", "Image2"}, {"Option6", "Image4"}, {"Option5", "Image3"}}};
    const auto &[optionName, imageName] = pictureChoices[size_t(cycle) % 3];
    auto *option = control<QRadioButton>(screen, QLatin1String(optionName), faults);
    auto *picture = control<ImageBox>(screen, QLatin1String(imageName), faults);
    auto *cell = control<ImageBox>(screen, QStringLiteral("Image1(0)"), faults);
    if (option && picture && cell) {
        QTest::mouseClick(option, Qt::LeftButton);
        faults.expect(option->isChecked(), QStringLiteral("%1 not chosen").arg(optionName));
        form->showChosenPicture();
        faults.expect(cell->picture() == picture->picture(),
                      QStringLiteral("the grid does not show %1's picture").arg(imageName));
    }

    if (leaveRunning) {
        QTest::mouseClick(soundSwitch, Qt::LeftButton);
        faults.expect(!soundSwitch->isChecked(), QStringLiteral("sound switch still on"));
        // The sound gate silences the voice at its next tick.
        form->silenceIfSoundOff();
        expectCueOwner(0, faults);
    }
    clickBack(screen, "Command4", faults);
}

// The addition-and-subtraction screen: an operation and a range chosen, a
// draw started; most openings take the drawn problem and answer it right,
// then wrong; every fourth is left while the operands run.
void useArithmetic(QWidget *screen, int cycle, Faults &faults) {
    auto *form = qobject_cast<ArithmeticScreen *>(screen);
    auto *first = control<CaptionLabel>(screen, QStringLiteral("Label3"), faults);
    auto *second = control<CaptionLabel>(screen, QStringLiteral("Label6"), faults);
    auto *expected = control<CaptionLabel>(screen, QStringLiteral("Label4"), faults);
    auto *word = control<CaptionLabel>(screen, QStringLiteral("Label5"), faults);
    auto *smile = control<ImageBox>(screen, QStringLiteral("Image1"), faults);
    auto *player = control<MediaPlayer>(screen, QStringLiteral("MediaPlayer1"), faults);
    auto *startButton = control<QToolButton>(screen, QStringLiteral("Command2"), faults);
    const int range = cycle % arithmetic::kRangeCount;
    auto *rangeOption =
        control<QRadioButton>(screen, QStringLiteral("Option%1").arg(3 + range), faults);
    const bool subtraction = cycle % 2 == 1;
    auto *operation =
        control<QRadioButton>(screen, QLatin1String(subtraction ? "Option2" : "Option1"), faults);
    if (!form || !first || !second || !expected || !word || !smile || !player || !startButton ||
        !rangeOption || !operation) {
        clickBack(screen, "Command1", faults);
        return;
    }
    faults.expect(first->caption().isEmpty() && second->caption().isEmpty() &&
                      expected->caption().isEmpty(),
                  QStringLiteral("operands or answer not empty at opening"));

    QTest::mouseClick(operation, Qt::LeftButton);
    QTest::mouseClick(rangeOption, Qt::LeftButton);
    faults.expect(operation->isChecked() && rangeOption->isChecked(),
                  QStringLiteral("operation or range not chosen by its click"));
    QTest::mouseClick(startButton, Qt::LeftButton);
    const arithmetic::RangeTimers timers = arithmetic::kRangeTimers[size_t(range)];
    auto *firstTimer =
        control<CountingTimer>(screen, QStringLiteral("Timer%1").arg(timers.first), faults);
    auto *secondTimer =
        control<CountingTimer>(screen, QStringLiteral("Timer%1").arg(timers.second), faults);
    auto *drawTimer = control<SwitchTimer>(screen, QStringLiteral("Timer3"), faults);
    if (!firstTimer || !secondTimer || !drawTimer) {
        clickBack(screen, "Command1", faults);
        return;
    }
    faults.expect(firstTimer->isEnabled() && secondTimer->isEnabled() && drawTimer->isActive(),
                  QStringLiteral("start left a timer off"));
    // The operands run on the screen's own timers every fifth opening; the
    // others step them through the counting timers' handler, which is quicker.
    const bool realTicks = cycle % 5 == 0;
    const auto run = [&](int again) {
        if (realTicks) {
            QTest::qWait(20);
            return;
        }
        for (int tick = 0; tick <= again % 3; ++tick)
            form->stepOperand(timers.first);
        form->stepOperand(timers.second);
    };
    if (realTicks)
        faults.expect(
            QTest::qWaitFor(
                [&] { return !first->caption().isEmpty() && !second->caption().isEmpty(); }, 5000),
            QStringLiteral("operands never ran"));
    else
        run(cycle);
    if (cycle % 4 == 3) {
        clickBack(screen, "Command1", faults);
        return;
    }
    // The draw; a subtraction that would go below 1 is drawn again.
    form->drawProblem();
    for (int again = 0; again < 200 && firstTimer->isEnabled(); ++again) {
        run(again);
        form->drawProblem();
    }
    const arithmetic::Operation op =
        subtraction ? arithmetic::Operation::Subtraction : arithmetic::Operation::Addition;
    const QString answer = arithmetic::answerOf(op, first->caption(), second->caption());
    faults.expect(expected->caption() == answer,
                  QStringLiteral("expected %1 for %2 and %3")
                      .arg(expected->caption(), first->caption(), second->caption()));
    // The run's counters stand where the shown operands left them: a bound
    // shown starts its counter again from 0.
    const QString bound = arithmetic::rangeBound(range);
    for (const auto &[timer, operand] : {std::pair{timers.first, first}, {timers.second, second}}) {
        const QString shown = operand->caption();
        const int counter = arithmetic::Counters::run().value(timer);
        faults.expect(
            counter == (shown == bound ? 0 : shown.toInt()),
            QStringLiteral("counter %1 at %2 with %3 shown").arg(timer).arg(counter).arg(shown));
    }

    const int number = answer.toInt();
    auto *slot = control<BoardLabel>(
        screen, controlName(QStringLiteral("Label2"), board::kFirstSlot), faults);
    if (number < 1 || number > 100) {
        faults.expect(false, QStringLiteral("no tile for the answer %1").arg(answer));
    } else if (slot) {
        QSignalSpy played(player, &MediaPlayer::played);
        dragTile(*TestSeam::board(*form), number, slot);
        faults.expect(slot->caption() == answer && smile->isVisible() &&
                          word->caption() == QStringLiteral("أحــســنـت"),
                      QStringLiteral("right answer %1 not taken").arg(answer));
        dragTile(*TestSeam::board(*form), number == 100 ? 99 : number + 1, slot);
        faults.expect(slot->caption().isEmpty() && word->caption() == QStringLiteral("حــاول"),
                      QStringLiteral("wrong answer kept"));
        faults.expect(cues(played) == QStringList{board::kRightCue, board::kWrongCue},
                      QStringLiteral("cues %1").arg(cues(played).join(u' ')));
        expectCueOwner(TestSeam::voice(*player), faults);
    }
    clickBack(screen, "Command1", faults);
}

// The multiplication-table screen: a table chosen, one row answered right and
// another wrong, and now and then the products shown.
void useMultiplication(QWidget *screen, int cycle, Faults &faults) {
    auto *player = control<MediaPlayer>(screen, QStringLiteral("MediaPlayer1"), faults);
    const int table = cycle % 10 + 1;
    auto *option = control<QRadioButton>(screen, QStringLiteral("Option%1").arg(table), faults);
    auto *board = screen->findChild<NumberBoard *>();
    faults.expect(board, QStringLiteral("no board"));
    if (!player || !option || !board) {
        clickBack(screen, "Command3", faults);
        return;
    }
    for (int n = 1; n <= 10; ++n)
        if (auto *other = screen->findChild<QRadioButton *>(QStringLiteral("Option%1").arg(n)))
            faults.expect(!other->isChecked(), QStringLiteral("a table chosen at opening"));
    QTest::mouseClick(option, Qt::LeftButton);
    faults.expect(option->isChecked(), QStringLiteral("table %1 not chosen").arg(table));
    const int row = (cycle / 10) % 10 + 1;
    if (auto *factor = control<QLineEdit>(screen, QStringLiteral("Text%1").arg(2 * row), faults))
        faults.expect(factor->text() == QString::number(row),
                      QStringLiteral("row %1 shows %2").arg(row).arg(factor->text()));

    QSignalSpy played(player, &MediaPlayer::played);
    const int wrongRow = row % 10 + 1;
    BoardLabel *rightSlot = board->elements()[board::slotOfRow(row)];
    BoardLabel *wrongSlot = board->elements()[board::slotOfRow(wrongRow)];
    dragTile(*board, table * row, rightSlot);
    dragTile(*board, table * wrongRow % 100 + 1, wrongSlot);
    faults.expect(rightSlot->caption() == QString::number(table * row),
                  QStringLiteral("right answer not kept"));
    faults.expect(wrongSlot->caption().isEmpty(), QStringLiteral("wrong answer kept"));
    faults.expect(cues(played) == QStringList{board::kRightCue, board::kWrongCue},
                  QStringLiteral("cues %1").arg(cues(played).join(u' ')));
    expectCueOwner(TestSeam::voice(*player), faults);
    if (cycle % 3 == 0)
        if (auto *showProducts = control<QCheckBox>(screen, QStringLiteral("Check1"), faults))
            QTest::mouseClick(showProducts, Qt::LeftButton);
    clickBack(screen, "Command3", faults);
}

// The test screen: a shuffle started; every other opening stops it at the
// shuffle-end timer's tick and answers row 1 right and row 2 wrong, the others
// are left while the factors roll.
void useTest(QWidget *screen, int cycle, Faults &faults) {
    auto *form = qobject_cast<QuizScreen *>(screen);
    auto *player = control<MediaPlayer>(screen, QStringLiteral("MediaPlayer1"), faults);
    auto *shuffle = control<QToolButton>(screen, QStringLiteral("Command1"), faults);
    auto *shuffleEnd = control<SwitchTimer>(screen, QStringLiteral("Timer21"), faults);
    bool complete = true;
    std::array<CaptionLabel *, 33> labels{}; // Label3 to Label32
    for (int n = 3; n <= 32; ++n) {
        labels[size_t(n)] = control<CaptionLabel>(screen, QStringLiteral("Label%1").arg(n), faults);
        complete = complete && labels[size_t(n)];
    }
    std::array<ShuffleTimer *, 21> shuffleTimers{}; // Timer1 to Timer20
    for (int k = 1; k <= 20; ++k) {
        shuffleTimers[size_t(k)] =
            control<ShuffleTimer>(screen, QStringLiteral("Timer%1").arg(k), faults);
        complete = complete && shuffleTimers[size_t(k)];
    }
    if (!form || !player || !shuffle || !shuffleEnd || !complete) {
        clickBack(screen, "Command3", faults);
        return;
    }
    const auto label = [&labels](int n) { return labels[size_t(n)]; };
    faults.expect(shuffleEnd->isActive(), QStringLiteral("shuffle-end timer off at opening"));
    for (int n = 3; n <= 32; ++n)
        faults.expect(label(n)->caption().isEmpty(),
                      QStringLiteral("Label%1 not empty at opening").arg(n));
    QTest::mouseClick(shuffle, Qt::LeftButton);
    for (int k = 1; k <= 20; ++k)
        faults.expect(shuffleTimers[size_t(k)]->isOn(),
                      QStringLiteral("shuffle timer %1 off").arg(k));
    const int right = QuizScreen::rightFactorBox(1);
    const int left = QuizScreen::leftFactorBox(1);
    // The factors roll on the screen's own timers every fifth opening; the
    // others roll them through the shuffle timers' handler, a round or two.
    if (cycle % 5 == 0) {
        faults.expect(QTest::qWaitFor(
                          [&] {
                              return !label(right)->caption().isEmpty() &&
                                     !label(left)->caption().isEmpty();
                          },
                          5000),
                      QStringLiteral("row 1's factors never rolled"));
    } else {
        for (int round = 0; round <= cycle % 2; ++round)
            for (int k = 1; k <= 20; ++k)
                form->rollFactor(k);
    }
    if (cycle % 2 == 1) {
        clickBack(screen, "Command3", faults);
        return;
    }
    form->endShuffle();
    for (int k = 1; k <= 20; ++k)
        faults.expect(!shuffleTimers[size_t(k)]->isOn(),
                      QStringLiteral("shuffle timer %1 on").arg(k));
    const qint16 counter = QuizScreen::runCounter().value();
    faults.expect(counter >= 0 && counter <= 9, QStringLiteral("shuffle counter %1").arg(counter));
    for (int n = 3; n <= 22; ++n) {
        const QString shown = label(n)->caption();
        const int value = shown.toInt();
        faults.expect(shown.isEmpty() ||
                          (value >= 1 && value <= 10 && QString::number(value) == shown),
                      QStringLiteral("factor box %1 shows %2").arg(n).arg(shown));
    }
    const QString product = quiz::productText(label(right)->caption(), label(left)->caption());
    const QString expected1 = label(QuizScreen::expectedProduct(1))->caption();
    faults.expect(expected1 == product,
                  QStringLiteral("row 1 expects %1, not %2").arg(expected1, product));
    const int number = product.toInt();
    QSignalSpy played(player, &MediaPlayer::played);
    BoardLabel *slot = TestSeam::board(*form)->elements()[board::slotOfRow(1)];
    dragTile(*TestSeam::board(*form), number, slot);
    faults.expect(slot->caption() == product, QStringLiteral("right answer not kept"));
    BoardLabel *slot2 = TestSeam::board(*form)->elements()[board::slotOfRow(2)];
    const QString expected2 = label(QuizScreen::expectedProduct(2))->caption();
    const int wrong = expected2.toInt() % 100 + 1;
    dragTile(*TestSeam::board(*form), wrong, slot2);
    faults.expect(slot2->caption().isEmpty(), QStringLiteral("wrong answer kept"));
    faults.expect(cues(played) == QStringList{board::kRightCue, board::kWrongCue},
                  QStringLiteral("cues %1").arg(cues(played).join(u' ')));
    expectCueOwner(TestSeam::voice(*player), faults);
    clickBack(screen, "Command3", faults);
}

// The read-me screen has nothing to use: it is read and closed with the title
// bar's close button.
void useReadMe(QWidget *screen, int, Faults &faults) {
    faults.expect(screen->findChild<QLabel *>(QStringLiteral("Label1(0)")),
                  QStringLiteral("no instructions"));
    screen->close();
}

const std::map<QString, ScreenUse> &screenUses() {
    static const std::map<QString, ScreenUse> uses{
        {QStringLiteral("Form5"), {"arkam", useCounting}},
        {QStringLiteral("Form4"), {"tarh", useArithmetic}},
        {QStringLiteral("Form3"), {"tarb", useMultiplication}},
        {QStringLiteral("Form7"), {"aktbar", useTest}},
        {QStringLiteral("Form6"), {"redme", useReadMe}},
    };
    return uses;
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openAndLeaveManyTimes_data();
    void openAndLeaveManyTimes();

private:
    // Opens the screen by a click on its menu command and uses it; false if it
    // did not open or was not left.
    bool openAndUse(MainMenu &menu, const QString &screen, int cycle, Faults &faults);

    RunLong lastClosed_;
};

void TestSoak::initTestCase() {
    QVERIFY(qtHookData[HookDataVersion] >= 1);
    QVERIFY(qtHookData[HookDataSize] > RemoveQObject);
    QVERIFY(!qtHookData[AddQObject] && !qtHookData[RemoveQObject]);
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&LiveObjects::added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&LiveObjects::removed);
    look::applyApplicationLook(*qApp);
    fillPixmapCache();
    qtTestHandler = qInstallMessageHandler(dropRaiseWarnings);
    // On a desktop with a sound server the cues go to a stream that is open;
    // elsewhere they wait for a server that never comes.
    if (qEnvironmentVariableIsSet("KELVARO_SOAK_SOUND_SERVER"))
        QTRY_VERIFY_WITH_TIMEOUT(TestSeam::isReady(AudioOutput::instance()), 10000);
}

void TestSoak::cleanupTestCase() {
    qInstallMessageHandler(qtTestHandler);
    qtHookData[AddQObject] = 0;
    qtHookData[RemoveQObject] = 0;
}

bool TestSoak::openAndUse(MainMenu &menu, const QString &screen, int cycle, Faults &faults) {
    const ScreenUse &use = screenUses().at(screen);
    bool opened = false;
    bool left = false;
    answerNextModal([&](QWidget *modal) {
        opened = true;
        faults.expect(modal->objectName() == screen,
                      QStringLiteral("%1 opened for %2").arg(modal->objectName(), screen));
        // Shown and drawn before it is used, as the child sees it.
        faults.expect(QTest::qWaitForWindowExposed(modal, 10000),
                      QStringLiteral("%1 never shown").arg(screen));
        faults.expect(
            TestSeam::liveVoices<MediaPlayer>() == (screen == QLatin1String("Form6") ? 0 : 1),
            QStringLiteral("%1 voices while open").arg(TestSeam::liveVoices<MediaPlayer>()));
        // The opened screen finds what the run keeps as the last one left it:
        // building a window resets none of it.
        if (lastClosed_.known) {
            const RunLong now = runLongNow();
            faults.expect(now.counters == lastClosed_.counters,
                          QStringLiteral("arithmetic counters changed since the last closing"));
            faults.expect(now.shuffleCounter == lastClosed_.shuffleCounter,
                          QStringLiteral("shuffle counter changed since the last closing"));
            faults.expect(now.countValue == lastClosed_.countValue &&
                              now.countStep == lastClosed_.countStep &&
                              now.countEnd == lastClosed_.countEnd,
                          QStringLiteral("count fields changed since the last closing"));
        }
        use.use(modal, cycle, faults);
        left = !modal->isVisible();
    });
    QMenuBar *bar = menu.menuBar();
    QAction *command = menu.findChild<QAction *>(QLatin1String(use.command));
    if (!command) {
        faults.expect(false, QStringLiteral("no menu command %1").arg(use.command));
        return false;
    }
    // The click on the menu's command returns once the screen has been left.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(command).center());
    faults.expect(opened, QStringLiteral("%1 did not open").arg(screen));
    faults.expect(left, QStringLiteral("%1 was not left").arg(screen));
    faults.expect(!menu.findChild<ScreenWindow *>(), QStringLiteral("the screen is still there"));
    faults.expect(!QApplication::activeModalWidget(), QStringLiteral("a modal window is left"));
    faults.expect(menu.isVisible(), QStringLiteral("the menu is not shown again"));
    lastClosed_ = runLongNow();
    return opened && left;
}

void TestSoak::openAndLeaveManyTimes_data() {
    QTest::addColumn<QStringList>("screens");
    QTest::addRow("counting") << QStringList{"Form5"};
    QTest::addRow("arithmetic") << QStringList{"Form4"};
    QTest::addRow("multiplication") << QStringList{"Form3"};
    QTest::addRow("test") << QStringList{"Form7"};
    QTest::addRow("read-me") << QStringList{"Form6"};
    // As a child goes from one screen to the next.
    QTest::addRow("every screen in turn")
        << QStringList{"Form5", "Form4", "Form3", "Form7", "Form6"};
}

void TestSoak::openAndLeaveManyTimes() {
    QFETCH(QStringList, screens);
    const int cycles = std::max(cyclesPerScreen() / int(screens.size()), 2 * kWarmUpCycles);

    MainMenu menu;
    menu.showMainMenu();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    QElapsedTimer clock;
    clock.start();
    std::optional<Census> afterFirst;
    Pss before;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == kWarmUpCycles)
            before = Pss::now();
        for (const QString &screen : screens) {
            Faults faults;
            const bool done = openAndUse(menu, screen, cycle, faults);
            QVERIFY2(faults.list.isEmpty(), qPrintable(QStringLiteral("%1, opening %2: %3")
                                                           .arg(screen)
                                                           .arg(cycle + 1)
                                                           .arg(faults.list.join("; "))));
            QVERIFY(done);
            const Census now = Census::take();
            // Nothing of a closed screen sounds on.
            QCOMPARE(now.voices, 0);
            QCOMPARE(now.cueVoice, 0);
            // The counts to keep are those once every screen of the row has
            // been opened and left once: Qt makes some of its helpers on first
            // use (the drag manager at the first drag) and keeps them.
            if (cycle == 0) {
                afterFirst = now;
                continue;
            }
            const QString where =
                QStringLiteral("after closing %1 the %2th time: %3 (after the "
                               "first round: %4); changed: %5")
                    .arg(screen)
                    .arg(cycle + 1)
                    .arg(now.summary(), afterFirst->summary(), now.differenceFrom(*afterFirst));
            QVERIFY2(now.objects == afterFirst->objects && now.widgets == afterFirst->widgets &&
                         now.windows == afterFirst->windows && now.timers == afterFirst->timers,
                     qPrintable(where));
        }
    }
    const Pss after = Pss::now();
    const Census last = Census::take();
    qInfo("%s: %d openings of each screen in %lld ms; after %d warm-up openings and after the "
          "last: PSS %lld -> %lld kB (%+lld kB), of it anonymous %lld -> %lld kB (%+lld kB), "
          "files %lld -> %lld kB; after each closing %s",
          QTest::currentDataTag(), cycles, clock.elapsed(), kWarmUpCycles, before.all, after.all,
          after.all - before.all, before.anonymous, after.anonymous,
          after.anonymous - before.anonymous, before.files, after.files,
          qPrintable(last.summary()));
    QVERIFY(before.anonymous >= 0 && after.anonymous >= 0);
    // The sanitizers hold freed memory back for a while on purpose: there
    // the figure says nothing about leaks, which they find themselves.
    //
    // Qt 6.4's pixmap cache keeps the name of every drawing it has ever held,
    // some 165 bytes each, past its limit and past clear(); its styles name
    // their drawings after each widget's palette, new at every opening. That
    // is 1 to 3 kB an opening, which the default run keeps well inside the
    // bound, and a run of a thousand openings of the counting screen does not.
    const qint64 grown = after.anonymous - before.anonymous;
    const int measured = (cycles - kWarmUpCycles) * int(screens.size());
    if (!kSanitized)
        QVERIFY2(grown <= 2048, qPrintable(QStringLiteral("the heap grew by %1 kB over %2 openings "
                                                          "(%3 bytes an opening)")
                                               .arg(grown)
                                               .arg(measured)
                                               .arg(grown * 1024 / measured)));
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
