// A storm of random input on the built program, on a real display with a
// window manager: presses of every mouse button, the wheel, double clicks,
// drags that end on a slot, anywhere in the window or outside it (also while
// a draw, a shuffle or a count runs), and keys (Escape, Return, Space, Tab,
// Alt+F4, digits and letters into the boxes), first on the main menu and then
// on each screen in turn. Most events are aimed at the windows' own controls,
// found on identical windows built here off-screen; some at random points of
// the screen. Message boxes and the picture dialog that the storm opens get
// their share, and are closed as a child would close them.
//
// Afterwards the program must be alive, every screen must still open from the
// menu and go back, and the sanitizers (the program is meant to be built with
// AddressSanitizer and UndefinedBehaviorSanitizer) must have reported nothing.
// The storm may end the program on purpose (the menu's exit, answered Yes):
// that is a clean exit with status 0 and no report, after which the program
// is started again and the storm goes on with the same sequence.
//
// KELVARO_STORM_SEED chooses the sequence (a failing run prints its seed and
// the event it had reached); KELVARO_STORM_EVENTS the number of events for the
// menu and for each screen (500 unless given; the read-me screen gets half).
#include "desktop.h"
#include "fastinput.h"
#include "windownames.h"

#include "arithmeticscreen.h"
#include "countingscreen.h"
#include "look.h"
#include "mainmenu.h"
#include "numberboard.h"
#include "quizscreen.h"
#include "readmewindow.h"
#include "tablescreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <random>

using desktop::WindowId;

namespace {

int environmentNumber(const char *name, int otherwise) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : otherwise;
}

void pause(int ms) {
    QThread::msleep(ulong(ms));
}

// The storm's random numbers: one generator for the whole run, so that a seed
// gives the same sequence of choices.
class Dice {
public:
    explicit Dice(quint64 seed) : engine_(seed) {}
    int below(int n) {
        return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(engine_));
    }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    QPoint in(const QRect &rect) {
        return {between(rect.left(), rect.right()), between(rect.top(), rect.bottom())};
    }
    template <typename T> const T &pick(const QList<T> &list) {
        return list[below(int(list.size()))];
    }

private:
    std::mt19937_64 engine_;
};

// One window of the program as the storm knows it: an identical replica built
// here, whose controls tell where to aim.
struct Screen {
    QString name;        // for the log
    const char *command; // the menu command that opens it
    const char *back;    // its back button, or null (the read-me screen)
    const char *starter; // the button that starts a draw, shuffle or count, or null
    std::unique_ptr<QWidget> replica;
    QString title;
    QList<QWidget *> controls;    // every visible control
    QList<QWidget *> tiles;       // the number tiles
    QList<QWidget *> answerSlots; // the answer slots
    QList<QWidget *> boxes;       // the text boxes
};

} // namespace

class TestStormE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void quickTapsLeaveNoDragHanging();
    void storm_data();
    void storm();
    void everyScreenStillOpensAndGoesBack_data();
    void everyScreenStillOpensAndGoesBack();
    void exitStillEndsTheProgramCleanly();
    void cleanupTestCase();

private:
    enum class Kind { None, Menu, Screen, Other };
    struct Front {
        Kind kind = Kind::None;
        WindowId window = 0;
        QRect rect;
        int screen = -1;
    };

    void startProgram();
    // Whether the program runs; if it has ended cleanly (status 0, no report),
    // it is started again. A crash or a report fails the test.
    bool keepAlive(const QString &where);
    QString sanitizerReports() const;
    // What the program has written to its standard error since last asked.
    QString newWarnings();
    Front front();
    WindowId waitForMenu(int timeoutMs);

    // Where a replica's control stands on the real window at `origin`.
    QRect onScreen(QPoint origin, const QWidget *control) const;
    QPoint anywhere(); // a random point of the whole screen
    QPoint outside(const QRect &rect);

    void act(const Front &f, int phaseScreen);
    void actOnMenu(const Front &f, bool mayExit);
    void actOnScreen(const Front &f);
    void actOnOther(const Front &f);
    void clickAt(QPoint at, int button = 1);
    void doubleClickAt(QPoint at);
    void dragAlong(QPoint from, QPoint to);
    void typeSome();
    void openFromMenu(int screen);
    // Closes what the storm left open over the screen or the menu, and goes
    // back to the menu.
    bool settle();
    // Replaces the window manager when it holds the pointer (see the function).
    void releaseWindowManagerGrab();
    // Brings back the program's minimized windows, as a taskbar would.
    void restoreMinimized();

    QProcess program_;
    QTemporaryDir logDir_;
    std::unique_ptr<Dice> dice_;
    quint64 seed_ = 0;
    int eventsPerPhase_ = 0;
    int event_ = 0; // events sent in the current phase
    int restarts_ = 0;
    int windowManagers_ = 0; // replaced for holding the pointer
    WindowId menu_ = 0;
    std::unique_ptr<MainMenu> menuReplica_;
    std::vector<Screen> screens_;
    qreal scale_ = 1;
    QRect screenRect_;
    QStringList seenOthers_;
    qint64 stderrRead_ = 0;
    // What front() has learnt of each window: whether it is one of the
    // program's windows, and its name (a client gets fresh window ids from the
    // server until its range runs out, which a run never comes near). A
    // native child widget (Qt now and then gives a window's children X
    // windows of their own) carries the program's pid and no name of its own,
    // but it is part of its window, not a window in front of it.
    struct Known {
        bool ours;
        QString name;
    };
    QHash<WindowId, Known> windows_;
    // How many events of each kind the turn has sent, for the log.
    QMap<QString, int> tally_;
    void count(const char *what) { ++tally_[QLatin1String(what)]; }
    void keyPress(quint32 keysym) {
        count("keys");
        fastinput::tapKey(keysym);
    }
    void altF4() {
        count("Alt+F4");
        fastinput::chord({fastinput::keysym::AltL, fastinput::keysym::F4});
    }
};

void TestStormE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    QVERIFY2(fastinput::available(), "the display offers no XTEST");
    QVERIFY(logDir_.isValid());
    seed_ = qEnvironmentVariableIsSet("KELVARO_STORM_SEED")
                ? qgetenv("KELVARO_STORM_SEED").toULongLong()
                : QRandomGenerator::system()->generate64() % 1000000;
    eventsPerPhase_ = environmentNumber("KELVARO_STORM_EVENTS", 500);
    qInfo("storm: KELVARO_STORM_SEED=%llu KELVARO_STORM_EVENTS=%d", seed_, eventsPerPhase_);
    dice_ = std::make_unique<Dice>(seed_);
    screenRect_ = desktop::screenGeometry();

    look::applyApplicationLook(*qApp);
    menuReplica_ = std::make_unique<MainMenu>();
    menuReplica_->show();
    scale_ = menuReplica_->devicePixelRatioF();

    const auto add = [this](QString name, const char *command, const char *back,
                            const char *starter, QWidget *replica) {
        Screen s{std::move(name),
                 command,
                 back,
                 starter,
                 std::unique_ptr<QWidget>(replica),
                 {},
                 {},
                 {},
                 {},
                 {}};
        replica->show();
        s.title = replica->windowTitle();
        for (QWidget *w : replica->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(replica) || w->size().isEmpty())
                continue;
            s.controls.append(w);
            if (auto *label = qobject_cast<BoardLabel *>(w))
                (board::numberOfTile(label->index()) != 0 ? s.tiles : s.answerSlots).append(w);
            if (qobject_cast<QLineEdit *>(w))
                s.boxes.append(w);
        }
        screens_.push_back(std::move(s));
    };
    static arithmetic::Counters counters;
    static quiz::ShuffleCounter shuffleCounter;
    add(QStringLiteral("counting"), "arkam", "Command4", "Command1", new CountingScreen(nullptr));
    add(QStringLiteral("arithmetic"), "tarh", "Command1", "Command2",
        new ArithmeticScreen(nullptr, counters));
    add(QStringLiteral("multiplication"), "tarb", "Command3", nullptr, new TableScreen(nullptr));
    add(QStringLiteral("test"), "aktbar", "Command3", "Command1",
        new QuizScreen(nullptr, shuffleCounter));
    add(QStringLiteral("read-me"), "redme", nullptr, nullptr, new ReadMeWindow(nullptr));
    for (const Screen &s : screens_) {
        QVERIFY2(!s.controls.isEmpty(), qPrintable(s.name));
        // The board's screens: a hundred tiles and their slots to drag onto.
        QVERIFY2(s.tiles.isEmpty() ||
                     (s.tiles.size() == board::kTileCount && !s.answerSlots.isEmpty()),
                 qPrintable(s.name));
    }

    startProgram();
    QVERIFY2(menu_, "the main menu did not come");
}

void TestStormE2E::startProgram() {
    QProcessEnvironment env = desktop::programEnvironment();
    QDir(logDir_.path()).mkpath(QStringLiteral("reports"));
    const QString log = logDir_.filePath(QStringLiteral("reports/report"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QStringLiteral("log_path=%1:detect_leaks=1:abort_on_error=0").arg(log));
    env.insert(QStringLiteral("UBSAN_OPTIONS"),
               QStringLiteral("log_path=%1:print_stacktrace=1:halt_on_error=1").arg(log));
    program_.setProcessEnvironment(env);
    // The program's warnings go to a file, read between events: the driver
    // runs no event loop during the storm that would empty a pipe.
    program_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program_.setStandardErrorFile(logDir_.filePath(QStringLiteral("stderr")), QIODevice::Append);
    program_.start(QStringLiteral(KELVARO_APP_DIR "/kelvaro"), {});
    menu_ = program_.waitForStarted() ? waitForMenu(30000) : 0;
}

WindowId TestStormE2E::waitForMenu(int timeoutMs) {
    const WindowId menu = desktop::waitForWindow(kMenuName, timeoutMs);
    // The menu takes clicks once it is drawn.
    return menu && desktop::waitUntilDrawn(menu, 10000) ? menu : 0;
}

QString TestStormE2E::sanitizerReports() const {
    QString all;
    const QDir dir(logDir_.filePath(QStringLiteral("reports")));
    for (const QString &file : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            all += QStringLiteral("== %1\n").arg(file) + QString::fromLocal8Bit(f.readAll());
    }
    return all;
}

QString TestStormE2E::newWarnings() {
    QFile f(logDir_.filePath(QStringLiteral("stderr")));
    if (!f.open(QIODevice::ReadOnly) || f.size() <= stderrRead_ || !f.seek(stderrRead_))
        return {};
    const QByteArray more = f.readAll();
    stderrRead_ += more.size();
    return QString::fromLocal8Bit(more);
}

bool TestStormE2E::keepAlive(const QString &where) {
    const QString reports = sanitizerReports();
    if (!reports.isEmpty()) {
        qWarning().noquote() << reports;
        return false;
    }
    // Warnings of the toolkit that tell of a fault of the program's own.
    static const QStringList faults{
        QStringLiteral("QDragManager::drag in possibly invalid state"),
        QStringLiteral("Recursive repaint detected"),
        QStringLiteral("Cannot send events to objects owned by a different thread"),
    };
    const QString warnings = newWarnings();
    if (!warnings.isEmpty())
        qInfo().noquote() << "the program wrote:" << warnings.trimmed();
    for (const QString &fault : faults)
        if (warnings.contains(fault)) {
            qWarning("the program warned \"%s\" at %s", qPrintable(fault), qPrintable(where));
            return false;
        }
    // Without an event loop here, the process's end is seen only when asked for.
    if (program_.state() == QProcess::Running && !program_.waitForFinished(0))
        return true;
    program_.waitForFinished();
    if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0) {
        qWarning("the program ended %s (status %d) at %s",
                 program_.exitStatus() == QProcess::CrashExit ? "by a signal" : "with an error",
                 program_.exitCode(), qPrintable(where));
        return false;
    }
    // The storm confirmed the menu's exit: a clean end, as the program defines it.
    ++restarts_;
    qInfo("the storm ended the program through the menu's exit at %s; starting it again",
          qPrintable(where));
    fastinput::releaseAll();
    windows_.clear();
    startProgram();
    return menu_ != 0;
}

TestStormE2E::Front TestStormE2E::front() {
    Front found;
    // In the order the tree gives them, frames stacked bottom to top: the last
    // of a kind is the topmost one.
    const quint32 pid = quint32(program_.processId());
    for (const WindowId w : desktop::windowsNamed(QStringLiteral("."))) {
        // The program's windows only (not the window manager's own).
        auto known = windows_.find(w);
        if (known == windows_.end()) {
            const auto isOurs = [pid](WindowId window) {
                return desktop::cardinals(window, QStringLiteral("_NET_WM_PID")) ==
                       QList<quint32>{pid};
            };
            known =
                windows_.insert(w, {isOurs(w) && !isOurs(desktop::parentOf(w)), desktop::name(w)});
        }
        if (!known->ours)
            continue;
        const QString name = known->name;
        Front f{Kind::Other, w, {}, -1};
        if (QRegularExpression(kMenuName).match(name).hasMatch())
            f.kind = Kind::Menu;
        for (size_t i = 0; i < screens_.size(); ++i)
            if (name == screens_[i].title) {
                f.kind = Kind::Screen;
                f.screen = int(i);
            }
        if (f.kind == Kind::Other && !seenOthers_.contains(name)) {
            seenOthers_.append(name);
            qInfo("storm: a window \"%s\" came", qPrintable(name));
        }
        if (f.kind >= found.kind) {
            f.rect = desktop::geometry(w);
            if (!f.rect.isEmpty())
                found = f;
        }
    }
    return found;
}

QRect TestStormE2E::onScreen(QPoint origin, const QWidget *control) const {
    const QWidget *top = control->window();
    const QPointF at = QPointF(control->mapTo(top, QPoint(0, 0))) * scale_;
    return {origin + at.toPoint(), (QSizeF(control->size()) * scale_).toSize()};
}

QPoint TestStormE2E::anywhere() {
    return dice_->in(screenRect_);
}

QPoint TestStormE2E::outside(const QRect &rect) {
    // The screen's corners and edges, or any point off the window.
    if (dice_->chance(30)) {
        const QList<QPoint> corners{screenRect_.topLeft(), screenRect_.topRight(),
                                    screenRect_.bottomLeft(), screenRect_.bottomRight()};
        return dice_->pick(corners);
    }
    for (int tries = 0; tries < 20; ++tries) {
        const QPoint p = anywhere();
        if (!rect.contains(p))
            return p;
    }
    return screenRect_.topLeft();
}

void TestStormE2E::clickAt(QPoint at, int button) {
    count(button == 1 ? "clicks" : button <= 3 ? "middle or right presses" : "wheel notches");
    fastinput::moveTo(at);
    pause(dice_->between(1, 6));
    fastinput::tap(button);
}

void TestStormE2E::doubleClickAt(QPoint at) {
    count("double clicks");
    fastinput::moveTo(at);
    pause(5);
    fastinput::tap(1);
    pause(dice_->between(20, 80));
    fastinput::tap(1);
}

void TestStormE2E::dragAlong(QPoint from, QPoint to) {
    count(screenRect_.contains(to) ? "drags" : "drags off the screen");
    // A press, a short wait (the drag starts inside the press), a few steps,
    // and the release where the drag ends.
    fastinput::moveTo(from);
    pause(5);
    fastinput::press(1);
    pause(dice_->between(10, 50));
    const int steps = dice_->between(2, 6);
    for (int i = 1; i <= steps; ++i) {
        fastinput::moveTo(from + (to - from) * i / steps);
        pause(dice_->between(3, 10));
    }
    pause(dice_->between(3, 20));
    fastinput::release(1);
}

void TestStormE2E::typeSome() {
    count("typings");
    static const QString keys = QStringLiteral("0123456789abcxyz-+.");
    const int count = dice_->between(1, 4);
    for (int i = 0; i < count; ++i) {
        const QChar c = keys[dice_->below(int(keys.size()))];
        fastinput::tapKey(c.unicode());
        pause(3);
    }
}

void TestStormE2E::act(const Front &f, int phaseScreen) {
    switch (f.kind) {
    case Kind::Menu:
        if (phaseScreen >= 0 && dice_->chance(90))
            openFromMenu(phaseScreen);
        else
            actOnMenu(f, phaseScreen < 0);
        break;
    case Kind::Screen:
        // On the menu's turn the storm comes back from a screen before long.
        if (phaseScreen < 0 && dice_->chance(20)) {
            const Screen &s = screens_[size_t(f.screen)];
            if (s.back)
                clickAt(
                    dice_->in(onScreen(f.rect.topLeft(), s.replica->findChild<QWidget *>(s.back))));
            else
                altF4();
        } else {
            actOnScreen(f);
        }
        break;
    case Kind::Other:
        actOnOther(f);
        break;
    case Kind::None:
        pause(20);
        break;
    }
}

void TestStormE2E::openFromMenu(int screen) {
    count("openings from the menu");
    QMenuBar *bar = menuReplica_->menuBar();
    auto *action =
        menuReplica_->findChild<QAction *>(QLatin1String(screens_[size_t(screen)].command));
    clickAt(desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center()));
    desktop::waitForWindow(desktop::exactName(screens_[size_t(screen)].title), 10000);
}

void TestStormE2E::actOnMenu(const Front &f, bool mayExit) {
    QMenuBar *bar = menuReplica_->menuBar();
    const int roll = dice_->below(100);
    if (roll < 30) {
        // A menu command; the exit only rarely, since each confirmed exit
        // costs a new start with its splash.
        QList<QAction *> actions = bar->actions();
        QAction *action = dice_->pick(actions);
        if (action->objectName() == QLatin1String("end") && !(mayExit && dice_->chance(5)))
            action = actions.first();
        const QRect r = bar->actionGeometry(action);
        const QPoint at = desktop::screenPoint(f.window, bar, dice_->in(r.adjusted(2, 2, -2, -2)));
        if (dice_->chance(70))
            clickAt(at, 1);
        else
            clickAt(at, dice_->between(2, 5));
    } else if (roll < 55) {
        const QPoint at = dice_->in(f.rect);
        const int kind = dice_->below(4);
        if (kind == 0)
            doubleClickAt(at);
        else if (kind == 1)
            dragAlong(at, dice_->chance(50) ? dice_->in(f.rect) : outside(f.rect));
        else
            clickAt(at, dice_->between(1, 5));
    } else if (roll < 85) {
        static const QList<quint32> keys{fastinput::keysym::Escape,
                                         fastinput::keysym::Return,
                                         fastinput::keysym::Space,
                                         fastinput::keysym::Tab,
                                         0xffc7 /* F10 */,
                                         'a',
                                         '5'};
        if (dice_->chance(25))
            altF4();
        else
            keyPress(dice_->pick(keys));
    } else {
        clickAt(anywhere(), dice_->between(1, 5));
    }
}

void TestStormE2E::actOnScreen(const Front &f) {
    const Screen &s = screens_[size_t(f.screen)];
    const QPoint origin = f.rect.topLeft();
    const auto control = [&] { return dice_->in(onScreen(origin, dice_->pick(s.controls))); };
    const auto tile = [&] {
        return s.tiles.isEmpty() ? control() : dice_->in(onScreen(origin, dice_->pick(s.tiles)));
    };
    const auto dropPoint = [&] {
        const int where = dice_->below(10);
        if (where < 4 && !s.answerSlots.isEmpty())
            return dice_->in(onScreen(origin, dice_->pick(s.answerSlots)));
        if (where < 6)
            return control();
        if (where < 8)
            return dice_->in(f.rect);
        return outside(f.rect);
    };
    const int roll = dice_->below(100);
    if (roll < 25) {
        clickAt(control());
    } else if (roll < 33) {
        clickAt(control(), dice_->between(2, 5));
    } else if (roll < 40) {
        doubleClickAt(dice_->chance(50) ? tile() : control());
    } else if (roll < 58) {
        dragAlong(dice_->chance(70) ? tile() : control(), dropPoint());
    } else if (roll < 64 && s.starter) {
        // A draw, a shuffle or a count started, and a drag at once beside it.
        // The count starts only from two numbers in order in its boxes (the
        // first box is the start): most often they are put there first.
        if (s.boxes.size() == 2 && dice_->chance(70)) {
            const int first = dice_->between(1, 40);
            const int last = dice_->between(first, 50);
            for (const auto &[box, number] :
                 {std::pair{"Text1", first}, std::pair{"Text2", last}}) {
                clickAt(dice_->in(onScreen(origin, s.replica->findChild<QWidget *>(box))));
                fastinput::chord({fastinput::keysym::ControlL, 'a'});
                for (const QChar digit : QString::number(number))
                    fastinput::tapKey(digit.unicode());
            }
        }
        clickAt(dice_->in(onScreen(origin, s.replica->findChild<QWidget *>(s.starter))));
        pause(dice_->between(0, 300));
        count("drags while it runs");
        dragAlong(tile(), dropPoint());
    } else if (roll < 72 && !s.boxes.isEmpty()) {
        clickAt(dice_->in(onScreen(origin, dice_->pick(s.boxes))));
        if (dice_->chance(30))
            keyPress(fastinput::keysym::BackSpace);
        typeSome();
        if (dice_->chance(40))
            keyPress(dice_->chance(50) ? fastinput::keysym::Return : fastinput::keysym::Tab);
    } else if (roll < 90) {
        static const QList<quint32> keys{fastinput::keysym::Escape,
                                         fastinput::keysym::Return,
                                         fastinput::keysym::Space,
                                         fastinput::keysym::Tab,
                                         fastinput::keysym::BackSpace,
                                         '1',
                                         '7',
                                         'q'};
        if (dice_->chance(20))
            altF4();
        else
            keyPress(dice_->pick(keys));
    } else if (roll < 95) {
        clickAt(dice_->in(f.rect), dice_->between(1, 5));
    } else {
        clickAt(anywhere(), dice_->between(1, 5));
    }
}

void TestStormE2E::actOnOther(const Front &f) {
    count("events in a box, dialog or menu");
    // A message box, the picture dialog, a context menu: pressed about, typed
    // into, and closed with Return or Escape.
    const int roll = dice_->below(100);
    if (roll < 35) {
        clickAt(dice_->in(f.rect), dice_->chance(80) ? 1 : dice_->between(2, 5));
    } else if (roll < 42) {
        doubleClickAt(dice_->in(f.rect));
    } else if (roll < 48) {
        dragAlong(dice_->in(f.rect), dice_->chance(50) ? dice_->in(f.rect) : outside(f.rect));
    } else if (roll < 60) {
        typeSome();
    } else if (roll < 75) {
        keyPress(fastinput::keysym::Escape);
    } else if (roll < 85) {
        keyPress(fastinput::keysym::Return);
    } else if (roll < 92) {
        keyPress(dice_->chance(50) ? fastinput::keysym::Tab : fastinput::keysym::Space);
    } else if (roll < 96) {
        altF4();
    } else {
        clickAt(anywhere());
    }
}

// Now and then (about one storm in ten on a busy machine, mostly right after a
// screen opened from the menu) the window manager keeps the pointer grabbed
// with no button held: a click then reaches no window, though keys still reach
// the program. Nothing of the program's holds the pointer then: killing or
// replacing metacity frees it. That is the window manager's fault, not the
// program's, so it is replaced by a new one, which takes over the windows as
// they are, and the storm goes on. A grab that outlives the replacement is
// reported as the program's; the clean-up goes on trying, and the turn fails
// if the screen still does not answer within its minute.
void TestStormE2E::releaseWindowManagerGrab() {
    desktop::run(qEnvironmentVariable("KELVARO_DESKTOP_SESSION"),
                 {QStringLiteral("--window-manager"), QStringLiteral("replace")}, 30000);
    ++windowManagers_;
    if (fastinput::pointerGrabbed())
        qWarning("the pointer is still held with a new window manager: the program holds it");
    else
        qInfo("storm: the window manager held the pointer; a new one let it go");
}

void TestStormE2E::restoreMinimized() {
    const QStringList windows =
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"),
                                                 QString::number(program_.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int restored = 0;
    for (const QString &window : windows) {
        constexpr quint32 iconicState = 3;
        const QList<quint32> state =
            desktop::cardinals(window.toULongLong(), QStringLiteral("WM_STATE"));
        if (!state.isEmpty() && state.first() == iconicState) {
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
            ++restored;
        }
    }
    if (restored > 0)
        qInfo("storm: %d minimized windows of the program brought back", restored);
}

bool TestStormE2E::settle() {
    fastinput::releaseAll();
    QElapsedTimer clock;
    clock.start();
    int emptyLooks = 0;
    while (clock.elapsed() < 60000) {
        if (!keepAlive(QStringLiteral("the end of a turn")))
            return false;
        const Front f = front();
        switch (f.kind) {
        case Kind::Menu:
            return true;
        case Kind::Screen: {
            const Screen &s = screens_[size_t(f.screen)];
            if (s.back)
                clickAt(
                    onScreen(f.rect.topLeft(), s.replica->findChild<QWidget *>(s.back)).center());
            else
                altF4();
            if (desktop::waitForWindowGone(f.window, 3000))
                break;
            // The storm's last events may have called up a message box that
            // comes only after the screen was seen in front: the counting
            // screen's when the picture dialog closes without a picture, the
            // arithmetic screen's when a start finds no operation chosen. The
            // box is modal, and the click on the back button goes nowhere.
            // The box is closed next time round, and the screen after it.
            if (const Front now = front(); now.kind == Kind::Other) {
                qInfo("storm: \"%s\" (%dx%d) came over the %s screen and took the click on "
                      "its back button",
                      qPrintable(windows_.value(now.window).name), now.rect.width(),
                      now.rect.height(), qPrintable(s.name));
                break;
            }
            // A press on a tile starts its drag inside the press. Now and
            // then, after a quick tap on a busy machine, the toolkit never
            // takes in the release of that press: its drag runs on, with the
            // pointer grabbed for its icon window, and the next press
            // anywhere ends the drag instead of doing its work. Said in the
            // log, then done as a child would: Escape (should a drag still
            // run), and back once more.
            const bool grabbed = fastinput::pointerGrabbed();
            qWarning("the %s screen did not answer its back button, with nothing over it "
                     "(the pointer %s); Escape, then back again",
                     qPrintable(s.name), grabbed ? "held by a grab" : "not grabbed");
            keyPress(fastinput::keysym::Escape);
            pause(300);
            if (grabbed && fastinput::pointerGrabbed())
                releaseWindowManagerGrab();
            break;
        }
        case Kind::Other: {
            // The keys go where the focus is, which after a storm may be
            // another window: a click on the title bar gives it to this one
            // (a popup has none, and the click beside it closes it). Message
            // boxes close with Escape or Return, the dialog with Escape.
            clickAt({f.rect.center().x(), f.rect.top() - 8});
            pause(100);
            bool gone = false;
            for (const quint32 key : {fastinput::keysym::Escape, fastinput::keysym::Return})
                if (!gone) {
                    keyPress(key);
                    gone = desktop::waitForWindowGone(f.window, 1500);
                }
            if (!gone)
                altF4();
            break;
        }
        case Kind::None:
            // Nothing of the program's on the screen: now and then a storm
            // leaves its windows minimized (the menu and the screen over it
            // both), and this desktop has no taskbar to bring them back.
            // After a second they are brought back, as a taskbar's click
            // would: the window manager is asked to activate them.
            if (++emptyLooks % 10 == 0)
                restoreMinimized();
            pause(100);
            break;
        }
    }
    // What stands in the way, for whoever looks into the failure: each of the
    // program's windows as the server has it now (a name read at first sight
    // may have changed since), with its kind and whether it is a popup.
    for (const WindowId w : desktop::windowsNamed(QStringLiteral(".")))
        if (windows_.value(w).ours) {
            const QRect at = desktop::geometry(w);
            qWarning("still open: 0x%llx \"%s\" (first seen as \"%s\") at %d,%d, %dx%d, %s, "
                     "type %s, transient for 0x%llx",
                     static_cast<unsigned long long>(w), qPrintable(desktop::name(w)),
                     qPrintable(windows_.value(w).name), at.x(), at.y(), at.width(), at.height(),
                     desktop::isPopup(w) ? "a popup" : "framed",
                     qPrintable(desktop::atomNames(w, QStringLiteral("_NET_WM_WINDOW_TYPE"))
                                    .join(QLatin1Char(','))),
                     static_cast<unsigned long long>(desktop::transientFor(w)));
        }
    desktop::screenshot(QStringLiteral("storm-stuck"));
    return false;
}

void TestStormE2E::quickTapsLeaveNoDragHanging() {
    // The storm's quick taps, alone and counted: on the table screen with a
    // table chosen, taps on tiles, the release sent right after the press. A
    // tap that leaves its drag running leaves the pointer grabbed for the
    // drag's icon window, and the next press ends that drag instead of doing
    // its own work.
    QVERIFY(keepAlive(QStringLiteral("the quick taps")));
    const auto table = std::find_if(screens_.begin(), screens_.end(), [](const Screen &s) {
        return s.name == QLatin1String("multiplication");
    });
    QVERIFY(table != screens_.end());
    QMenuBar *bar = menuReplica_->menuBar();
    auto *action = menuReplica_->findChild<QAction *>(QLatin1String(table->command));
    desktop::click(desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center()));
    const WindowId window = desktop::waitForWindow(desktop::exactName(table->title), 10000);
    QVERIFY(window);
    QVERIFY(desktop::waitUntilDrawn(window, 5000));
    const QPoint origin = desktop::geometry(window).topLeft();
    const auto at = [&](const char *name) {
        return onScreen(origin, table->replica->findChild<QWidget *>(QLatin1String(name))).center();
    };
    fastinput::moveTo(at("Option7"));
    pause(20);
    fastinput::tap(1);
    pause(200);

    // In runs of one to four, with the storm's short pauses between them;
    // after each run the pointer must be free.
    const int runs = environmentNumber("KELVARO_QUICK_TAPS", 150);
    int taps = 0;
    int hanging = 0;
    for (int i = 0; i < runs; ++i) {
        const int inRun = dice_->between(1, 4);
        for (int j = 0; j < inRun; ++j, ++taps) {
            // Now and then on the same place again: a double click.
            if (j == 0 || dice_->chance(70)) {
                fastinput::moveTo(dice_->in(onScreen(origin, dice_->pick(table->tiles))));
                pause(dice_->between(1, 6));
            }
            // The left button mostly, as the storm's clicks; now and then the
            // middle or the right one, which start drags too.
            fastinput::tap(dice_->chance(70) ? 1 : dice_->between(2, 3));
            pause(dice_->between(1, 5));
        }
        fastinput::sync();
        // A drag that took its release is over long before this.
        pause(250);
        if (fastinput::pointerGrabbed()) {
            ++hanging;
            fastinput::tapKey(fastinput::keysym::Escape);
            pause(200);
        }
        QVERIFY(keepAlive(QStringLiteral("quick taps, run %1").arg(i)));
    }
    qInfo("storm: %d of %d runs of quick taps on tiles (%d taps) left a drag hanging", hanging,
          runs, taps);
    fastinput::tapKey(fastinput::keysym::Escape);
    pause(100);
    fastinput::moveTo(at("Command3"));
    pause(20);
    fastinput::tap(1);
    QVERIFY(desktop::waitForWindowGone(window, 5000));
    QCOMPARE(hanging, 0);
}

void TestStormE2E::storm_data() {
    QTest::addColumn<int>("screen");
    QTest::addRow("menu") << -1;
    for (size_t i = 0; i < screens_.size(); ++i)
        QTest::addRow("%s", qPrintable(screens_[i].name)) << int(i);
}

void TestStormE2E::storm() {
    QFETCH(int, screen);
    const QString turn = screen < 0 ? QStringLiteral("menu") : screens_[size_t(screen)].name;
    QElapsedTimer clock;
    clock.start();
    const int restartsBefore = restarts_;
    const int windowManagersBefore = windowManagers_;
    qint64 lookingMs = 0;
    // The read-me screen has nothing but pictures and text: half as many.
    const int events =
        screen >= 0 && !screens_[size_t(screen)].back ? eventsPerPhase_ / 2 : eventsPerPhase_;
    for (event_ = 0; event_ < events; ++event_) {
        const QString where = QStringLiteral("KELVARO_STORM_SEED=%1, turn %2, event %3")
                                  .arg(seed_)
                                  .arg(turn)
                                  .arg(event_);
        if (event_ % 10 == 0 || screen < 0)
            QVERIFY2(keepAlive(where), qPrintable(where));
        QElapsedTimer looking;
        looking.start();
        const Front f = front();
        lookingMs += looking.elapsed();
        act(f, screen);
        if (event_ == events / 2)
            desktop::screenshot(QStringLiteral("storm-during-") + turn);
        pause(dice_->between(1, 5));
    }
    fastinput::sync();
    const QString end =
        QStringLiteral("KELVARO_STORM_SEED=%1, turn %2, after the storm").arg(seed_).arg(turn);
    QVERIFY2(settle(), qPrintable(end));
    QVERIFY2(keepAlive(end), qPrintable(end));
    // The main menu draws its controls into its one window. A control with a
    // native window of its own means that something asked a window for its
    // id at a moment it had none, which makes native windows for all of the
    // menu's controls (the toolkit's rule for native siblings).
    const QList<WindowId> menuChildren = desktop::viewableChildren(menu_);
    QVERIFY2(menuChildren.isEmpty(),
             qPrintable(QStringLiteral("%1: %2 controls of the main menu have native windows")
                            .arg(end)
                            .arg(menuChildren.size())));
    QStringList tally;
    for (auto it = tally_.cbegin(); it != tally_.cend(); ++it)
        tally.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    qInfo("storm: %d events on the %s turn in %lld ms (%lld ms finding the front window), "
          "%d clean exits and starts, %d window managers replaced: %s",
          events, qPrintable(turn), clock.elapsed(), lookingMs, restarts_ - restartsBefore,
          windowManagers_ - windowManagersBefore, qPrintable(tally.join(QStringLiteral(", "))));
    tally_.clear();
}

void TestStormE2E::everyScreenStillOpensAndGoesBack_data() {
    QTest::addColumn<int>("screen");
    for (size_t i = 0; i < screens_.size(); ++i)
        QTest::addRow("%s", qPrintable(screens_[i].name)) << int(i);
}

void TestStormE2E::everyScreenStillOpensAndGoesBack() {
    QFETCH(int, screen);
    const Screen &s = screens_[size_t(screen)];
    QVERIFY(keepAlive(QStringLiteral("the check of the screens")));
    QMenuBar *bar = menuReplica_->menuBar();
    auto *action = menuReplica_->findChild<QAction *>(QLatin1String(s.command));
    desktop::click(desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center()));
    const WindowId window = desktop::waitForWindow(desktop::exactName(s.title), 10000);
    QVERIFY2(window, qPrintable(s.title));
    QCOMPARE(desktop::transientFor(window), menu_);
    QVERIFY(desktop::waitUntilDrawn(window, 5000));
    desktop::screenshot(QStringLiteral("storm-after-") + s.name);
    if (s.back)
        desktop::click(
            onScreen(desktop::geometry(window).topLeft(), s.replica->findChild<QWidget *>(s.back))
                .center());
    else
        desktop::key(QStringLiteral("alt+F4"));
    QVERIFY(desktop::waitForWindowGone(window, 5000));
    QVERIFY(desktop::exists(menu_));
    QVERIFY(keepAlive(QStringLiteral("the check of the screens")));
}

void TestStormE2E::exitStillEndsTheProgramCleanly() {
    // The exit after the storm: status 0, and no leak or other report at the end.
    QMenuBar *bar = menuReplica_->menuBar();
    auto *action = menuReplica_->findChild<QAction *>(QStringLiteral("end"));
    desktop::click(desktop::screenPoint(menu_, bar, bar->actionGeometry(action).center()));
    const WindowId box = desktop::waitForWindow(QStringLiteral("^Kelvaro$"), 10000);
    QVERIFY(box);
    QVERIFY(desktop::waitUntilDrawn(box, 5000));
    desktop::key(QStringLiteral("Return")); // Yes is the default button
    QVERIFY(program_.waitForFinished(30000));
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
    const QString reports = sanitizerReports();
    QVERIFY2(reports.isEmpty(), qPrintable(reports));
}

void TestStormE2E::cleanupTestCase() {
    fastinput::releaseAll();
    desktop::stopProcess(program_);
    desktop::finishScreenshots();
}

QTEST_MAIN(TestStormE2E)
#include "test_storm_e2e.moc"
