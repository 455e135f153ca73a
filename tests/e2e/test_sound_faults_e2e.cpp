// The whole program while its sound server comes and goes, on a real desktop:
// started with no sound server at all, the multiplication-table screen judges
// dropped tiles in silence and its cues come back once a server appears; the
// counting screen goes on counting while the server is killed in the middle
// of a voice and started again, and its voices come back whole; a second sink
// made the default one takes the voices that follow, and once it goes away
// (headphones unplugged) the sink that is left takes them again. Throughout,
// the screens keep their state, the program answers and shows no message, and
// without a server it still ends at once when asked.
//
// The server is taken away and brought back by desktop-session.sh itself, with
// the session's configuration. The cues are found in recordings of the sinks'
// monitors; the counting screen's numeral is read off the screen by comparing
// it with the same label drawn here on an identical, off-screen window.
#include "desktop.h"
#include "heardcues.h"
#include "programmenu.h"
#include "replicas.h"
#include "soundrecorder.h"
#include "tableboard.h"
#include "windownames.h"

#include "arithmeticscreen.h"
#include "board.h"
#include "captionlabel.h"
#include "countingscreen.h"
#include "look.h"
#include "mainmenu.h"
#include "quizscreen.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "sound/soundbank.h"
#include "tablescreen.h"
#include "twips.h"
#include "window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

using desktop::WindowId;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The count the counting screen is given, and the numbers it shows meanwhile.
constexpr int kCountTo = 9;

QString voiceName(int n) {
    return QStringLiteral("\\wav\\%1.mp3").arg(n);
}

// The processor time the process has used so far, in milliseconds.
double processorMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which is in parentheses: utime and
    // stime are the 12th and 13th of them.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000 /
           double(sysconf(_SC_CLK_TCK));
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

class TestSoundFaultsE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawingScreensWorkWithoutServer_data();
    void drawingScreensWorkWithoutServer();
    void slotScreenJudgesWithoutServer();
    void cuesComeBackWhenServerAppears();
    void countingGoesOnThroughServerCrash();
    void voicesFollowTheDefaultSink();
    void exitWithoutServer();
    void cleanupTestCase();

private:
    // Runs desktop-session.sh --sound-server ACTION; whether it succeeded.
    bool soundServer(const QString &action);
    static bool serverAnswers();
    // Records the sink's monitor from now on, waiting up to `samplesMs` for
    // the first samples; false when the recording stream did not open in 5 s.
    bool record(const std::string &sink, int samplesMs = 1500);

    // Whether the main menu and `screen` are the only visible windows: no
    // message box, nor anything else the program should not have shown.
    bool noOtherWindows(WindowId screen) const;
    void openFromMenu(const char *command);

    // On the multiplication-table screen, from a place of its design (twips).
    QPoint onTable(const QRect &twipsPlace) const {
        return tableboard::centre(desktop::geometry(table_).topLeft(), scale_, twipsPlace);
    }
    QPoint tile(int number) const {
        return tableboard::tile(desktop::geometry(table_).topLeft(), scale_, number);
    }
    QPoint slotOfRow(int row) const {
        return tableboard::slotOfRow(desktop::geometry(table_).topLeft(), scale_, row);
    }
    bool slotShowsText(int row) const;
    // Drags and waits until a cue it caused has had time to sound whole; when
    // the tile was dropped.
    Clock::time_point dragAndWait(QPoint from, QPoint to);

    // On the counting screen, where the replica's control stands.
    QPoint onCounting(const QString &control) const;
    void clickOnCounting(const QString &control);
    // The number the counting screen's numeral shows (0 when it is empty).
    int readNumeral();
    // Waits until the numeral shows n; when it did (or a far time when not).
    Clock::time_point waitForNumeral(int n, int timeoutMs);

    // The cues found in the recording since sample `from`, in order, by name.
    std::vector<std::pair<QString, CueMatch>> heardSince(size_t from) const;
    // The same as text, "4 4- 2": a "-" marks a cue that was not heard whole.
    QString sequenceSince(size_t from) const;
    double seconds(const QString &cue) const {
        return double(cues_.at(cue).size()) / AudioOutput::rate;
    }

    qreal scale_ = 1;
    QProcess program_;
    WindowId menu_ = 0;
    WindowId table_ = 0;
    WindowId countingWindow_ = 0;
    QList<WindowId> desktopWindows_; // the desktop's own, there before the program
    Replicas replicas_;
    // The cues as the players send them: "2", "4" and the voices "v1" to "v10".
    std::map<QString, std::vector<int16_t>> cues_;
    std::unique_ptr<SoundRecorder> recorder_;
};

void TestSoundFaultsE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY") &&
                 qEnvironmentVariableIsSet("KELVARO_DESKTOP_SESSION"),
             "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    replicas_.menu = std::make_unique<MainMenu>();
    replicas_.menu->show();
    scale_ = replicas_.menu->devicePixelRatioF();
    replicas_.counting = std::make_unique<CountingScreen>(nullptr);
    replicas_.counting->show();
    replicas_.arithmetic =
        std::make_unique<ArithmeticScreen>(nullptr, replicas_.arithmeticCounters);
    replicas_.arithmetic->show();
    replicas_.quiz = std::make_unique<QuizScreen>(nullptr, replicas_.shuffleCounter);
    replicas_.quiz->show();

    QStringList names{QStringLiteral("\\2.mp3"), QStringLiteral("\\4.mp3")};
    for (int n = 1; n <= kCountTo; ++n)
        names << voiceName(n);
    for (const QString &name : names) {
        QString key = name;
        key.remove(QStringLiteral(".mp3")).remove(u'\\');
        key.replace(QStringLiteral("wav"), QStringLiteral("v"));
        cues_[key] = cueAsPlayed(name);
        QVERIFY2(!cues_[key].empty(), qPrintable(MediaPlayer::pathFor(name)));
    }
    qInfo("cue lengths: right %.0f ms, wrong %.0f ms, voice 3 %.0f ms", seconds("2") * 1000,
          seconds("4") * 1000, seconds("v3") * 1000);

    // The program starts on a desktop whose sound server is gone.
    QVERIFY(soundServer(QStringLiteral("kill")));
    QVERIFY(!serverAnswers());

    desktopWindows_ = desktop::windowsNamed(QStringLiteral("."));
    QElapsedTimer started;
    started.start();
    // The splash window stands its full time; then the menu, as with a server.
    QString failure;
    menu_ = startProgramWithMenu(program_, 3000, &failure);
    QVERIFY2(menu_, qPrintable(failure));
    qInfo("without a sound server the main menu came %lld ms after the start", started.elapsed());
    // Nothing keeps looking for the server meanwhile: the program rests.
    const double before = processorMs(program_.processId());
    QTest::qWait(2000);
    const double used = processorMs(program_.processId()) - before;
    qInfo("at rest without a sound server the program used %.0f ms of processor in 2 s (%.0f ms "
          "to start)",
          used, before);
    QVERIFY2(before > 0, "the program's processor time could not be read");
    QVERIFY2(used >= 0 && used < 200, qPrintable(QString::number(used)));
    QVERIFY(noOtherWindows(0));
}

void TestSoundFaultsE2E::cleanupTestCase() {
    desktop::stopProcess(program_);
    recorder_.reset();
}

bool TestSoundFaultsE2E::soundServer(const QString &action) {
    QProcess control;
    control.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    control.start(QStringLiteral("bash"), {qEnvironmentVariable("KELVARO_DESKTOP_SESSION"),
                                           QStringLiteral("--sound-server"), action});
    if (!control.waitForFinished(30000) || control.exitStatus() != QProcess::NormalExit ||
        control.exitCode() != 0) {
        qWarning("desktop-session.sh --sound-server %s failed", qPrintable(action));
        return false;
    }
    return true;
}

bool TestSoundFaultsE2E::serverAnswers() {
    QProcess probe;
    probe.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

bool TestSoundFaultsE2E::record(const std::string &sink, int samplesMs) {
    recorder_.reset();
    recorder_ =
        std::make_unique<SoundRecorder>(std::string(), sink + ".monitor", AudioOutput::rate);
    QElapsedTimer clock;
    clock.start();
    while (!recorder_->isConnected() && clock.elapsed() < 5000)
        QTest::qWait(10);
    // A new recording stream delivers nothing for its first few hundred
    // milliseconds, not even what plays meanwhile; it may deliver nothing at
    // all until the sink plays, and then from the first sample on. By
    // default the wait ends before the counting screen's next step.
    while (!recorder_->isRecording() && clock.elapsed() < samplesMs)
        QTest::qWait(10);
    return recorder_->isConnected();
}

bool TestSoundFaultsE2E::noOtherWindows(WindowId screen) const {
    QStringList others;
    for (const WindowId window : desktop::windowsNamed(QStringLiteral(".")))
        if (window != menu_ && window != screen && !desktopWindows_.contains(window))
            others << QStringLiteral("\"%1\"").arg(desktop::name(window));
    if (!others.isEmpty())
        qWarning("other windows: %s", qPrintable(others.join(QStringLiteral(", "))));
    return others.isEmpty();
}

void TestSoundFaultsE2E::openFromMenu(const char *command) {
    if (!clickMenuCommand(menu_, *replicas_.menu, scale_, QLatin1String(command)))
        qFatal("no menu command %s", command);
}

bool TestSoundFaultsE2E::slotShowsText(int row) const {
    const QImage shot = desktop::grab(table_);
    if (shot.isNull())
        qFatal("the screen could not be read");
    return tableboard::slotShowsText(shot, QPoint(0, 0), scale_, row);
}

Clock::time_point TestSoundFaultsE2E::dragAndWait(QPoint from, QPoint to) {
    desktop::drag(from, to, false);
    const Clock::time_point dropped = Clock::now();
    const double longest = std::max(seconds(QStringLiteral("2")), seconds(QStringLiteral("4")));
    QTest::qWait(int(longest * 1000) + 500);
    return dropped;
}

QPoint TestSoundFaultsE2E::onCounting(const QString &control) const {
    auto *widget = replicas_.counting->findChild<QWidget *>(control);
    if (!widget)
        qFatal("no control %s", qPrintable(control));
    const QPoint inWindow = widget->mapTo(replicas_.counting.get(), widget->rect().center());
    return desktop::geometry(countingWindow_).topLeft() + (QPointF(inWindow) * scale_).toPoint();
}

void TestSoundFaultsE2E::clickOnCounting(const QString &control) {
    // The pointer comes from elsewhere, as a hand's would.
    const QPoint target = onCounting(control);
    desktop::run(QStringLiteral("xdotool"),
                 {"mousemove", QString::number(target.x() - 20), QString::number(target.y() - 20)});
    QTest::qWait(50);
    desktop::click(target);
}

int TestSoundFaultsE2E::readNumeral() {
    auto *label = replicas_.counting->findChild<CaptionLabel *>(QStringLiteral("Label1"));
    if (!label)
        qFatal("no numeral");
    const QRect place(label->mapTo(replicas_.counting.get(), QPoint(0, 0)), label->size());
    const QImage shown =
        desktop::grab(countingWindow_)
            .copy(QRect((QPointF(place.topLeft()) * scale_).toPoint(), place.size() * scale_));
    // The replica only draws: its own presentation must not run.
    const QSignalBlocker quiet(label);
    const int nearest = desktop::nearestLook(shown, kCountTo + 2, [&](int n) {
        label->setCaption(n == 0 ? QString() : QStringLiteral(" %1").arg(n));
        return replicas_.counting->grab(place).toImage();
    });
    label->setCaption(QString());
    return nearest;
}

Clock::time_point TestSoundFaultsE2E::waitForNumeral(int n, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (readNumeral() == n)
            return Clock::now();
        QTest::qWait(20);
    }
    return Clock::time_point::max();
}

std::vector<std::pair<QString, CueMatch>> TestSoundFaultsE2E::heardSince(size_t from) const {
    const auto heard = cuesSince(recorder_->recording(), from, cues_);
    // Voices that begin alike ("ثلاثة", "ثمانية") both match where either
    // sounds: the one that matches longer there is the one heard.
    std::vector<std::pair<QString, CueMatch>> distinct;
    for (const auto &h : heard) {
        if (!distinct.empty() && h.second.start < distinct.back().second.start + monitorSkip) {
            if (h.second.length > distinct.back().second.length)
                distinct.back() = h;
            continue;
        }
        distinct.push_back(h);
    }
    return distinct;
}

QString TestSoundFaultsE2E::sequenceSince(size_t from) const {
    return cueTokens(heardSince(from)).join(u' ');
}

void TestSoundFaultsE2E::drawingScreensWorkWithoutServer_data() {
    QTest::addColumn<QString>("screen");
    QTest::addRow("addition and subtraction") << "Form4";
    QTest::addRow("multiplication test") << "Form7";
}

void TestSoundFaultsE2E::drawingScreensWorkWithoutServer() {
    // Each screen stops its player as it starts a draw or a shuffle, and the
    // numbers then run on the screen.
    QFETCH(QString, screen);
    QWidget *replica = nullptr;
    QList<QWidget *> presses;
    QWidget *watched = nullptr;
    QWidget *back = nullptr;
    const char *command = nullptr;
    QString title;
    if (screen == QLatin1String("Form4")) {
        replica = replicas_.arithmetic.get();
        for (const char *name : {"Option1", "Option3", "Command2"})
            presses << replica->findChild<QWidget *>(QLatin1String(name));
        watched = replica->findChild<QWidget *>(QStringLiteral("Label3"));
        back = replica->findChild<QWidget *>(QStringLiteral("Command1"));
        command = "tarh";
        title = kArithmeticName;
    } else {
        replica = replicas_.quiz.get();
        presses << replica->findChild<QWidget *>(QStringLiteral("Command1"));
        watched = replica->findChild<QWidget *>(
            QStringLiteral("Label%1").arg(QuizScreen::rightFactorBox(1)));
        back = replica->findChild<QWidget *>(QStringLiteral("Command3"));
        command = "aktbar";
        title = kQuizName;
    }
    QVERIFY(!presses.contains(nullptr) && watched && back);

    openFromMenu(command);
    const WindowId window = desktop::waitForWindow(title, 5000);
    QVERIFY(window);
    QVERIFY(desktop::waitUntilDrawn(window, 3000));
    const auto at = [&](const QWidget *widget) {
        const QPoint inWindow = widget->mapTo(replica, widget->rect().center());
        return desktop::geometry(window).topLeft() + (QPointF(inWindow) * scale_).toPoint();
    };
    const auto shown = [&] {
        const QRect place(watched->mapTo(replica, QPoint(0, 0)), watched->size());
        return desktop::grab(window).copy(
            QRect((QPointF(place.topLeft()) * scale_).toPoint(), place.size() * scale_));
    };
    const QImage before = shown();
    for (QWidget *press : presses) {
        desktop::click(at(press));
        QTest::qWait(150);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shown() != before, 3000);
    QTest::qWait(500);
    QVERIFY(noOtherWindows(window));
    desktop::screenshotWindow(QStringLiteral("soundfaults-%1-silent").arg(screen.toLower()),
                              window);
    desktop::click(at(back));
    QVERIFY(desktop::waitForWindowGone(window, 3000));
    QCOMPARE(program_.state(), QProcess::Running);
}

void TestSoundFaultsE2E::slotScreenJudgesWithoutServer() {
    openFromMenu("tarb");
    table_ = desktop::waitForWindow(kTableName, 5000);
    QVERIFY(table_);
    QVERIFY(desktop::waitUntilDrawn(table_, 3000));
    desktop::click(onTable(QRect(5040, 240, 975, 495))); // Option6: table 6
    QTest::qWait(300);

    // Right: the tile stays in its slot, at once. Wrong: the slot is emptied.
    desktop::drag(tile(6), slotOfRow(1), false);
    QTRY_VERIFY_WITH_TIMEOUT(slotShowsText(1), 1000);
    dragAndWait(tile(19), slotOfRow(2));
    QVERIFY(!slotShowsText(2));
    dragAndWait(tile(12), slotOfRow(2));
    QVERIFY(slotShowsText(2));
    QVERIFY(slotShowsText(1));
    QVERIFY(noOtherWindows(table_));
    QCOMPARE(program_.state(), QProcess::Running);
    desktop::screenshotWindow(QStringLiteral("soundfaults-table-silent"), table_);
}

void TestSoundFaultsE2E::cuesComeBackWhenServerAppears() {
    QVERIFY(soundServer(QStringLiteral("start")));
    const Clock::time_point back = Clock::now();
    QVERIFY(record("kelvaro"));

    // Each wrong tile asks for the wrong-answer cue; the first ones may be
    // asked for before the program has found the server again.
    int tries = 0;
    QString heard;
    Clock::time_point dropped;
    while (tries < 3 && !heard.split(u' ').contains(QStringLiteral("4"))) {
        ++tries;
        const size_t from = recorder_->sampleCount();
        dropped = dragAndWait(tile(19), slotOfRow(3));
        heard = sequenceSince(from);
    }
    qInfo("the server back, the wrong-answer cue was heard whole from drop %d, %.0f ms later",
          tries, millisecondsBetween(back, dropped));
    // The slot's check runs twice for a wrong tile, and asks for the cue twice:
    // the first may sound for a moment before the second cuts it off.
    QVERIFY2(heard == QStringLiteral("4") || heard == QStringLiteral("4- 4"), qPrintable(heard));
    QVERIFY2(tries <= 2, qPrintable(QString::number(tries)));
    QVERIFY(!slotShowsText(3));

    const size_t from = recorder_->sampleCount();
    dragAndWait(tile(18), slotOfRow(3));
    QCOMPARE(sequenceSince(from), QStringLiteral("2"));
    QVERIFY(slotShowsText(3));
    QVERIFY(slotShowsText(1) && slotShowsText(2));
    QVERIFY(noOtherWindows(table_));

    desktop::click(onTable(QRect(9480, 8760, 1335, 735))); // back
    QVERIFY(desktop::waitForWindowGone(table_, 3000));
}

void TestSoundFaultsE2E::countingGoesOnThroughServerCrash() {
    openFromMenu("arkam");
    countingWindow_ = desktop::waitForWindow(kCountingName, 5000);
    QVERIFY(countingWindow_);
    QVERIFY(desktop::waitUntilDrawn(countingWindow_, 3000));
    QTest::qWait(300);
    clickOnCounting(QStringLiteral("Text1"));
    desktop::type(QStringLiteral("1"));
    clickOnCounting(QStringLiteral("Text2"));
    desktop::type(QString::number(kCountTo));
    QTest::qWait(200);
    QCOMPARE(readNumeral(), 0);

    size_t from = recorder_->sampleCount();
    clickOnCounting(QStringLiteral("Command1"));
    std::map<int, Clock::time_point> shown;
    for (int n = 1; n <= 2; ++n) {
        shown[n] = waitForNumeral(n, counting::kCountIntervalMs + 2000);
        QVERIFY2(shown[n] != Clock::time_point::max(), qPrintable(QString::number(n)));
    }
    // Voice 1 has played out and voice 2 plays: both as they should.
    QTest::qWait(int(seconds(QStringLiteral("v2")) * 1000) + 300);
    QCOMPARE(sequenceSince(from), QStringLiteral("v1 v2"));

    // The server is killed as soon as voice 3 is heard starting.
    from = recorder_->sampleCount();
    shown[3] = waitForNumeral(3, counting::kCountIntervalMs + 2000);
    QVERIFY(shown[3] != Clock::time_point::max());
    waitForCues([&] { return heardSince(from); }, 2000, 5);
    QVERIFY(soundServer(QStringLiteral("kill")));
    const Clock::time_point killed = Clock::now();
    QTest::qWait(100);
    const auto cut = heardSince(from);
    QCOMPARE(sequenceSince(from), QStringLiteral("v3-"));
    qInfo("voice 3 sounded for %.0f ms of its %.0f ms when the server was killed",
          double(cut.front().second.length) * 1000 / AudioOutput::rate,
          seconds(QStringLiteral("v3")) * 1000);
    QVERIFY2(!cut.front().second.whole, "the server was to be killed in the middle of the voice");
    recorder_.reset();

    // Without a server the screen counts on, a number every two seconds.
    for (int n = 4; n <= 5; ++n) {
        shown[n] = waitForNumeral(n, counting::kCountIntervalMs + 2000);
        QVERIFY2(shown[n] != Clock::time_point::max(), qPrintable(QString::number(n)));
        QVERIFY(noOtherWindows(countingWindow_));
    }
    QCOMPARE(program_.state(), QProcess::Running);
    desktop::screenshotWindow(QStringLiteral("soundfaults-counting-silent"), countingWindow_);

    QVERIFY(soundServer(QStringLiteral("start")));
    const Clock::time_point back = Clock::now();
    qInfo("the server was away for %.0f ms", millisecondsBetween(killed, back));
    QVERIFY(record("kelvaro"));
    qInfo("recording %.0f ms after the server was back", millisecondsBetween(back, Clock::now()));

    // From the first number shown after the server is back, or the one after
    // it, every voice is heard whole.
    int firstHeard = 0;
    // The recording may have begun with the voice of the first number shown
    // after the server was back.
    size_t before = 0;
    for (int n = 6; n <= kCountTo; ++n, before = recorder_->sampleCount()) {
        shown[n] = waitForNumeral(n, counting::kCountIntervalMs + 2000);
        QVERIFY2(shown[n] != Clock::time_point::max(), qPrintable(QString::number(n)));
        qInfo("number %d shown %.0f ms after the server was back", n,
              millisecondsBetween(back, shown[n]));
        if (shown[n] < back)
            continue; // shown while the server was starting
        QTest::qWait(int(seconds(QStringLiteral("v%1").arg(n)) * 1000) + 300);
        const QString heard = sequenceSince(before);
        qInfo("number %d: heard \"%s\"", n, qPrintable(heard));
        if (firstHeard == 0 && heard.isEmpty())
            continue;
        if (firstHeard == 0) {
            firstHeard = n;
            qInfo("the server back, voice %d was the first heard, %.0f ms later", n,
                  millisecondsBetween(back, shown[n]));
        }
        QCOMPARE(heard, QStringLiteral("v%1").arg(n));
    }
    QVERIFY2(firstHeard != 0, "no voice came back");
    const int firstAfter = std::find_if(shown.begin(), shown.end(), [&](const auto &step) {
                               return step.second >= back;
                           })->first;
    QVERIFY2(firstHeard <= firstAfter + 1, qPrintable(QStringLiteral("first shown after: %1, "
                                                                     "first heard: %2")
                                                          .arg(firstAfter)
                                                          .arg(firstHeard)));

    // The count kept its pace throughout and stops at its end.
    for (int n = 2; n <= kCountTo; ++n) {
        const double step = millisecondsBetween(shown[n - 1], shown[n]);
        QVERIFY2(step > counting::kCountIntervalMs - 600 && step < counting::kCountIntervalMs + 800,
                 qPrintable(QStringLiteral("%1 to %2: %3 ms").arg(n - 1).arg(n).arg(step)));
    }
    QTest::qWait(counting::kCountIntervalMs + 500);
    QCOMPARE(readNumeral(), kCountTo);
    QVERIFY(noOtherWindows(countingWindow_));
}

void TestSoundFaultsE2E::voicesFollowTheDefaultSink() {
    if (!serverAnswers()) // left so by a failure before
        QVERIFY(soundServer(QStringLiteral("start")));
    const QString loaded = desktop::run(
        QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=second"), QStringLiteral("rate=44100"),
                                  QStringLiteral("channels=1")});
    QVERIFY2(!loaded.trimmed().isEmpty(), "a second sink could not be loaded");
    desktop::run(QStringLiteral("pactl"),
                 {QStringLiteral("set-default-sink"), QStringLiteral("second")});
    QTRY_COMPARE_WITH_TIMEOUT(
        desktop::run(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")}).trimmed(),
        QStringLiteral("second"), 5000);
    const Clock::time_point changed = Clock::now();
    // The old sink is recorded too: nothing more may sound there.
    auto old = recordTheSink(AudioOutput::rate);
    QVERIFY(record("second", 4000));
    QTRY_VERIFY_WITH_TIMEOUT(old->isConnected(), 5000);
    const size_t oldFrom = old->sampleCount();

    // The boxes keep 1 and the end: the count runs again, on the new sink.
    const size_t from = recorder_->sampleCount();
    clickOnCounting(QStringLiteral("Command1"));
    for (int n = 1; n <= 2; ++n) {
        const Clock::time_point shown = waitForNumeral(n, counting::kCountIntervalMs + 2000);
        QVERIFY2(shown != Clock::time_point::max(), qPrintable(QString::number(n)));
        if (n == 1)
            qInfo("voice 1 asked for %.0f ms after the default sink changed",
                  millisecondsBetween(changed, shown));
    }
    QTest::qWait(int(seconds(QStringLiteral("v2")) * 1000) + 300);
    QCOMPARE(sequenceSince(from), QStringLiteral("v1 v2"));
    const Recording onOld = old->recording();
    size_t loud = 0;
    for (size_t i = oldFrom; i < onOld.samples.size(); ++i)
        if (std::abs(onOld.samples[i]) > 4)
            ++loud;
    QCOMPARE(loud, size_t(0));

    // The new sink goes away, as headphones unplugged do: the next voice
    // sounds whole on the sink that is left.
    recorder_.reset();
    desktop::run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), loaded.trimmed()});
    QTRY_COMPARE_WITH_TIMEOUT(
        desktop::run(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")}).trimmed(),
        QStringLiteral("kelvaro"), 5000);
    const size_t fromOld = old->sampleCount();
    QVERIFY(waitForNumeral(3, counting::kCountIntervalMs + 2000) != Clock::time_point::max());
    QTest::qWait(int(seconds(QStringLiteral("v3")) * 1000) + 300);
    recorder_ = std::move(old);
    QCOMPARE(sequenceSince(fromOld), QStringLiteral("v3"));

    clickOnCounting(QStringLiteral("Command3")); // stop
    QTest::qWait(counting::kCountIntervalMs + 300);
    QCOMPARE(readNumeral(), 3);
    QVERIFY(noOtherWindows(countingWindow_));
    clickOnCounting(QStringLiteral("Command4")); // back
    QVERIFY(desktop::waitForWindowGone(countingWindow_, 3000));
    QVERIFY(desktop::exists(menu_));
    QCOMPARE(program_.state(), QProcess::Running);
}

void TestSoundFaultsE2E::exitWithoutServer() {
    // The program has played into the sink: its output is open when the
    // server goes, and must not hold the program up as it ends.
    QVERIFY(soundServer(QStringLiteral("kill")));
    QTest::qWait(500);
    openFromMenu("end");
    const WindowId box = desktop::waitForWindow(QStringLiteral("^Kelvaro$"), 5000);
    QVERIFY(box);
    QVERIFY(desktop::waitUntilDrawn(box, 3000));
    QElapsedTimer clock;
    clock.start();
    desktop::key(QStringLiteral("Return")); // Yes, the default answer
    QVERIFY(program_.waitForFinished(5000));
    qInfo("without a sound server the program ended %lld ms after the answer", clock.elapsed());
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
}

QTEST_MAIN(TestSoundFaultsE2E)
#include "test_sound_faults_e2e.moc"
