// Drops from another program onto the answer slots of the three screens that
// have them, on a real desktop: the built program is started, each screen
// opened from the main menu and given a problem with the real mouse, and
// textpeer, a second program, drags onto a slot what children and desktops
// can bring there: megabytes of text, rich text and HTML with and without a
// plain-text form, lists of files, a picture, text with line feeds, NUL
// characters or right-to-left marks around a right and a wrong answer, text
// dragged out of an editor, and drops while a problem is still being drawn or
// shuffled. Each drop is judged or ignored as its screen does for any text:
// the slot read off the screen, the cue found (or not) in the recording of the
// session's null sink, the other program told whether its text was copied. And
// none may hold up the screen: a thread pings the screen's window through the
// drop and times the answers.
//
// By default the multiplication table takes every drop, and the other two
// screens, whose slots are the same board, one drop of each kind;
// KELVARO_E2E_DROPS=all runs every drop on every screen.
#include "desktop.h"
#include "heardcues.h"
#include "programmenu.h"
#include "replicas.h"
#include "responsewatch.h"
#include "soundrecorder.h"
#include "windownames.h"

#include "arithmeticscreen.h"
#include "board.h"
#include "captionlabel.h"
#include "imagebox.h"
#include "look.h"
#include "mainmenu.h"
#include "numberboard.h"
#include "quizscreen.h"
#include "sound/audiooutput.h"
#include "tablescreen.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <thread>

using desktop::WindowId;
using namespace std::chrono_literals;

namespace {

const QString kRightWord = QStringLiteral("أحــســنـت");
const QString kWrongWord = QStringLiteral("حــاول");

// The longest the screen may keep the desktop waiting through a drop. A frame
// is 16 to 40 ms; the bounds allow for a busy two-core machine, where the
// program and the other program share the processors with the X server, but
// not for a drop that holds the screen for a moment a child would notice.
// Ten megabytes must first cross the X server from the other program (40 to
// 140 ms here, most of it copying), hence a bound of their own.
constexpr auto kFreezeBound = 250ms;
constexpr auto kHugeFreezeBound = 600ms;

// How the screen takes a drop.
enum class Verdict { Right, Wrong, Ignored };

// Where a drop comes from in the other program.
enum class From {
    Source, // the drag box, offering exactly the formats given
    Digits, // the drag box, offering as many digits as the first format says
    // the drag box, offering the formats in a drag that allows only the move,
    // dragged with Shift held (Shift asks for the move)
    MoveOnly,
    Editor, // the line edit, dragging its selected text
};

// A drop, as its rows name it: the formats and their bytes, where "{R}" and
// "{W}" stand for the right and a wrong answer of the problem on the screen.
struct Drop {
    From from = From::Source;
    QByteArrayList formats; // type, bytes, type, bytes ...
};

QByteArray filled(QByteArray bytes, const QString &right, const QString &wrong) {
    return bytes.replace("{R}", right.toUtf8()).replace("{W}", wrong.toUtf8());
}

} // namespace

// A screen of the program and the replica the test draws it with.
struct Screen {
    QString name;
    WindowId window = 0;
    QWidget *replica = nullptr;
    NumberBoard *board = nullptr;
    int slot = 0;             // the element of Label2 the drops aim at
    QString right;            // the answer of its problem
    QString wrong;            // an answer that is not
    QString slotText;         // what the slot shows now, as the drops so far left it
    bool hasFeedback = false; // the face and word of the addition screen
    QString face = QStringLiteral("none");
    QString word;
};

class TestDropsE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void multiplicationTable();
    void multiplicationTableDrops_data() { dropRows(true); }
    void multiplicationTableDrops() { dropRow(); }
    void multiplicationTableHiddenSlot();

    void arithmetic();
    void arithmeticDrops_data() { dropRows(everyDropEverywhere()); }
    void arithmeticDrops() { dropRow(); }
    void arithmeticDropsDuringTheDraw_data() { whileRollingRows(); }
    void arithmeticDropsDuringTheDraw();

    void quiz();
    void quizDrops_data() { dropRows(everyDropEverywhere()); }
    void quizDrops() { dropRow(); }
    void quizDropsDuringTheShuffle_data() { whileRollingRows(); }
    void quizDropsDuringTheShuffle();

    void programStillAnswers();
    void cleanupTestCase();

private:
    static bool everyDropEverywhere() { return qgetenv("KELVARO_E2E_DROPS") == "all"; }
    void dropRows(bool all);
    void dropRow();
    void whileRollingRows();

    // Opens a screen from the main menu by its command's name.
    WindowId open(const QString &command, const QString &title);
    void back(const QString &button);
    QPoint onScreen(const QWidget *replicaWidget) const {
        return desktop::screenCenter(screen_.window, replicaWidget);
    }
    void clickOn(const QString &control);

    // Drags the drop from the other program onto the slot and checks what the
    // screen made of it against `verdict`: the slot, the cue, the face and
    // word where the screen has them, and the other program's text.
    // `beforeDrag` runs once the other program is ready to drag, `afterDrop`
    // as soon as the drag is over.
    void dropAndCheck(const Drop &drop, Verdict verdict,
                      const std::function<void()> &beforeDrag = {},
                      const std::function<void()> &afterDrop = {});
    QString peerSays(const QString &prefix, int timeoutMs = 10000);

    // The screen's window as it shows itself now.
    QImage grab() const { return desktop::grab(screen_.window); }
    // Which of the candidates the replica's widget shows most like the screen,
    // `show` putting each on the replica in turn.
    QString nearest(const QImage &shot, QWidget *widget, const QStringList &candidates,
                    const std::function<void(const QString &)> &show) const;
    QString readCaption(const QImage &shot, CaptionLabel *label,
                        const QStringList &candidates) const;
    QString readSlot(const QImage &shot) const;
    QString readFace(const QImage &shot) const;
    QStringList readCaptions(const QList<CaptionLabel *> &labels,
                             const QStringList &candidates) const;
    // The part of the screen's window where the labels stand, as it shows now.
    QImage partShowing(const QList<CaptionLabel *> &labels) const;
    // Waits until the labels, once seen rolling, stand still: the screen
    // shows the same there for a while (they change every 10 to 70 ms while
    // they roll). The stop is then at most about 150 ms old.
    bool waitForStop(const QList<CaptionLabel *> &labels, int timeoutMs = 8000) const;
    bool rolling(const QList<CaptionLabel *> &labels) const;
    // "" and "1" to "10": what a factor box or a small operand can show.
    static QStringList oneToTen() {
        QStringList texts{QString()};
        for (int n = 1; n <= 10; ++n)
            texts << QString::number(n);
        return texts;
    }
    QList<CaptionLabel *> arithmeticOperands() const {
        return {replicas_.arithmetic->findChild<CaptionLabel *>(QStringLiteral("Label3")),
                replicas_.arithmetic->findChild<CaptionLabel *>(QStringLiteral("Label6"))};
    }
    // The factor boxes of the test screen's replica, right and left of row 1 first.
    QList<CaptionLabel *> quizFactorBoxes() const {
        QList<CaptionLabel *> boxes;
        for (int row = 1; row <= 10; ++row)
            for (int n : {QuizScreen::rightFactorBox(row), QuizScreen::leftFactorBox(row)})
                boxes << replicas_.quiz->findChild<CaptionLabel *>(
                    QStringLiteral("Label%1").arg(n));
        return boxes;
    }

    qreal scale_ = 1;
    QProcess program_;
    QProcess peer_;
    QPoint peerSource_;
    QPoint peerEdit_;
    WindowId menu_ = 0;
    Replicas replicas_;
    Screen screen_;
    std::unique_ptr<HeardCues> cues_;
    std::unique_ptr<SoundRecorder> recorder_;
    std::vector<std::pair<QString, qint64>> waits_; // each drop's longest wait, for the log
};

void TestDropsE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    replicas_.menu = std::make_unique<MainMenu>();
    replicas_.menu->show();
    scale_ = replicas_.menu->devicePixelRatioF();

    QString failure;
    QVERIFY2(listenForCues(QStringLiteral(KELVARO_APP_DIR), cues_, recorder_, &failure),
             qPrintable(failure));

    menu_ = startProgramWithMenu(program_, 3000, &failure);
    QVERIFY2(menu_, qPrintable(failure));

    peer_.setProcessEnvironment(desktop::programEnvironment());
    peer_.start(QStringLiteral(KELVARO_PEER), {QStringLiteral("0")});
    QVERIFY(peer_.waitForStarted());
    const QStringList edit = peerSays(QStringLiteral("edit ")).split(u' ');
    const QStringList source = peerSays(QStringLiteral("source ")).split(u' ');
    QCOMPARE(edit.size(), 2);
    QCOMPARE(source.size(), 2);
    const WindowId peerWindow = desktop::waitForWindow(kPeerName, 5000);
    QVERIFY(peerWindow);
    QVERIFY(desktop::waitUntilDrawn(peerWindow, 3000));
    const QRect peer = desktop::geometry(peerWindow);
    peerEdit_ = peer.topLeft() + (QPointF(edit[0].toInt(), edit[1].toInt()) * scale_).toPoint();
    peerSource_ =
        peer.topLeft() + (QPointF(source[0].toInt(), source[1].toInt()) * scale_).toPoint();

    // The watch sees a program that holds up its user-interface thread: the
    // other program, told to hang for longer than any bound here.
    const ResponseWatch watch(peerWindow);
    QVERIFY(watch.isWatching());
    QTRY_VERIFY_WITH_TIMEOUT(watch.answered() > 0, 5000);
    QVERIFY(watch.longestWait() < kFreezeBound);
    peer_.write("block 700\n");
    QCOMPARE(peerSays(QStringLiteral("blocked")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(watch.longestWait() >= 690ms, 3000);
}

QString TestDropsE2E::peerSays(const QString &prefix, int timeoutMs) {
    return desktop::lineFrom(peer_, prefix, timeoutMs);
}

WindowId TestDropsE2E::open(const QString &command, const QString &title) {
    if (!clickMenuCommand(menu_, *replicas_.menu, scale_, command))
        return 0;
    const WindowId window = desktop::waitForWindow(title, 5000);
    if (window && !desktop::waitUntilDrawn(window, 3000))
        return 0;
    return window;
}

void TestDropsE2E::back(const QString &button) {
    const WindowId window = screen_.window;
    clickOn(button);
    QVERIFY(desktop::waitForWindowGone(window, 3000));
    QVERIFY(desktop::exists(menu_));
}

void TestDropsE2E::clickOn(const QString &control) {
    auto *widget = screen_.replica->findChild<QWidget *>(control);
    if (!widget)
        qFatal("no control %s", qPrintable(control));
    // A point a little aside each time: xdotool waits for ever to move the
    // pointer where it already is.
    static int aside = 0;
    aside = (aside + 1) % 5;
    desktop::click(onScreen(widget) + QPoint(aside, aside % 2));
}

QString TestDropsE2E::nearest(const QImage &shot, QWidget *widget, const QStringList &candidates,
                              const std::function<void(const QString &)> &show) const {
    const QRect place(widget->mapTo(screen_.replica, QPoint(0, 0)), widget->size());
    const QImage shown = shot.copy(QRect((QPointF(place.topLeft()) * scale_).toPoint(),
                                         (QSizeF(place.size()) * scale_).toSize()));
    const int best = desktop::nearestLook(shown, int(candidates.size()), [&](int i) {
        show(candidates[i]);
        // The window draws it with what lies behind, as on the screen.
        return screen_.replica->grab(place).toImage();
    });
    return best < 0 ? QString() : candidates[best];
}

QString TestDropsE2E::readCaption(const QImage &shot, CaptionLabel *label,
                                  const QStringList &candidates) const {
    // The replica only draws: its own checks must not judge what it is shown.
    const QSignalBlocker quiet(label);
    const QString before = label->caption();
    const QString seen =
        nearest(shot, label, candidates, [label](const QString &text) { label->setCaption(text); });
    label->setCaption(before);
    return seen;
}

QString TestDropsE2E::readSlot(const QImage &shot) const {
    BoardLabel *slot = screen_.board->elements()[screen_.slot];
    return readCaption(shot, slot, {QString(), screen_.right, screen_.wrong});
}

QString TestDropsE2E::readFace(const QImage &shot) const {
    auto *smiling = screen_.replica->findChild<ImageBox *>(QStringLiteral("Image1"));
    auto *frowning = screen_.replica->findChild<ImageBox *>(QStringLiteral("Image2"));
    const QString seen =
        nearest(shot, smiling, {"none", "smiling", "frowning"}, [&](const QString &face) {
            smiling->setVisible(face == QLatin1String("smiling"));
            frowning->setVisible(face == QLatin1String("frowning"));
        });
    smiling->setVisible(false);
    frowning->setVisible(false);
    return seen;
}

QStringList TestDropsE2E::readCaptions(const QList<CaptionLabel *> &labels,
                                       const QStringList &candidates) const {
    const QImage shot = grab();
    QStringList seen;
    for (CaptionLabel *label : labels)
        seen << readCaption(shot, label, candidates);
    return seen;
}

QImage TestDropsE2E::partShowing(const QList<CaptionLabel *> &labels) const {
    QRect part;
    for (const CaptionLabel *label : labels)
        part |= QRect(label->mapTo(screen_.replica, QPoint(0, 0)), label->size());
    return grab().copy(QRect((QPointF(part.topLeft()) * scale_).toPoint(),
                             (QSizeF(part.size()) * scale_).toSize()));
}

bool TestDropsE2E::waitForStop(const QList<CaptionLabel *> &labels, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    QImage last = partShowing(labels);
    bool rolled = false;
    int same = 0;
    while (clock.elapsed() < timeoutMs) {
        std::this_thread::sleep_for(70ms);
        QImage now = partShowing(labels);
        if (now != last) {
            rolled = true;
            same = 0;
        } else if (rolled && ++same == 2) {
            return true;
        }
        last = std::move(now);
    }
    qInfo("%s", rolled ? "the labels kept changing" : "the labels never changed");
    desktop::screenshot(desktop::densityName(QStringLiteral("drops-no-stop")));
    return false;
}

bool TestDropsE2E::rolling(const QList<CaptionLabel *> &labels) const {
    const QImage first = partShowing(labels);
    for (int look = 0; look < 3; ++look) {
        std::this_thread::sleep_for(50ms);
        if (partShowing(labels) != first)
            return true;
    }
    return false;
}

void TestDropsE2E::dropRows(bool all) {
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArrayList>("formats");
    QTest::addColumn<int>("verdict");
    // Rows marked `everywhere` are one of each kind of drop, run on every
    // screen; the others are variants that exercise the slot the three
    // screens share, run on one.
    auto row = [all](const char *name, bool everywhere, From from, const QByteArrayList &formats,
                     Verdict verdict) {
        if (all || everywhere)
            QTest::newRow(name) << int(from) << formats << int(verdict);
    };
    const QByteArray plain = "text/plain";
    const QByteArray html = "text/html";
    const QByteArray rtf = "text/rtf";
    const QByteArray uris = "text/uri-list";
    // The order matters: each row finds the slot as the rows before left it,
    // and the drops to be ignored come when it holds a right answer, which
    // a drop taken by mistake would change.
    row("right answer", true, From::Source, {plain, "{R}"}, Verdict::Right);
    row("HTML alone", true, From::Source, {html, "<b>{W}</b>"}, Verdict::Ignored);
    row("PNG picture alone", true, From::Source,
        {"image/png",
         QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489000"
                             "0000d4944415478da"
                             "63f8cfc0f01f0005000201a1c8a4bc0000000049454e44ae426082")},
        Verdict::Ignored);
    row("rich text alone", false, From::Source, {rtf, "{\\rtf1\\ansi {W}}"}, Verdict::Ignored);
    row("same answer again", false, From::Source, {plain, "{R}"}, Verdict::Right);
    row("10 MB of text", true, From::Digits, {QByteArray::number(10 << 20)}, Verdict::Wrong);
    row("HTML with plain text", true, From::Source,
        {html, "<b style=\"color:red\">{W}</b>", plain, "{R}"}, Verdict::Right);
    // Taken, it could only be taken as a move, after which the other program
    // would delete the text: not taken.
    row("drag that allows only the move", false, From::MoveOnly, {plain, "{W}"}, Verdict::Ignored);
    row("list of files", true, From::Source,
        {uris, "file:///tmp/%D8%B9%D8%AF%D8%AF.png\r\nfile:///tmp/{R}\r\n"}, Verdict::Wrong);
    row("rich text with plain text", false, From::Source, {rtf, "{\\rtf1\\ansi {R}}", plain, "{W}"},
        Verdict::Wrong);
    row("markup as plain text", false, From::Source, {plain, "<img src=\"x\">{R}"}, Verdict::Wrong);
    row("line feed after the right answer", true, From::Source, {plain, "{R}\n"}, Verdict::Wrong);
    row("line feeds around a wrong answer", false, From::Source, {plain, "\n{W}\n"},
        Verdict::Wrong);
    row("carriage return and line feed", false, From::Source, {plain, "{R}\r\n"}, Verdict::Wrong);
    row("NUL before the right answer", true, From::Source, {plain, QByteArray("\0{R}", 4)},
        Verdict::Wrong);
    row("NUL after the right answer, as X terminates strings", false, From::Source,
        {plain, QByteArray("{R}\0", 4)}, Verdict::Right);
    row("NUL inside a wrong answer", false, From::Source, {plain, QByteArray("{W}\0\0", 5)},
        Verdict::Wrong);
    row("right-to-left mark before the right answer", true, From::Source, {plain, "\u200F{R}"},
        Verdict::Wrong);
    row("right-to-left override around the right answer", false, From::Source,
        {plain, "\u202E{R}\u202C"}, Verdict::Wrong);
    row("right-to-left mark after a wrong answer", false, From::Source, {plain, "{W}\u200F"},
        Verdict::Wrong);
    row("right answer from an editor", true, From::Editor, {"{R}"}, Verdict::Right);
    row("marked answer from an editor", true, From::Editor, {"\u200F{R}\u200E"}, Verdict::Wrong);
}

void TestDropsE2E::dropRow() {
    QFETCH(int, from);
    QFETCH(QByteArrayList, formats);
    QFETCH(int, verdict);
    QVERIFY(screen_.window);
    dropAndCheck({From(from), formats}, Verdict(verdict));
}

void TestDropsE2E::dropAndCheck(const Drop &drop, Verdict verdict,
                                const std::function<void()> &beforeDrag,
                                const std::function<void()> &afterDrop) {
    QVERIFY(peer_.state() == QProcess::Running);
    QPoint start = peerSource_;
    QString editorText;
    if (drop.from == From::Digits) {
        peer_.write("offer text " + drop.formats.value(0) + '\n');
        QCOMPARE(peerSays(QStringLiteral("offered")), QString());
    } else if (drop.from == From::Editor) {
        editorText = QString::fromUtf8(filled(drop.formats.value(0), screen_.right, screen_.wrong));
        peer_.write("edit " + editorText.toUtf8().toHex() + '\n');
        QCOMPARE(peerSays(QStringLiteral("edited")), QString());
        start = peerEdit_;
    } else {
        QByteArray line = drop.from == From::MoveOnly ? "offer move-only data" : "offer data";
        for (qsizetype i = 0; i + 1 < drop.formats.size(); i += 2)
            line += ' ' + drop.formats[i] + ' ' +
                    filled(drop.formats[i + 1], screen_.right, screen_.wrong).toHex();
        peer_.write(line + '\n');
        QCOMPARE(peerSays(QStringLiteral("offered")), QString());
    }
    if (beforeDrag)
        beforeDrag();

    // What the screen should make of it: a drop that changes the slot is
    // judged; one that leaves it as it was, or is not taken, sounds nothing.
    QString slotAfter = screen_.slotText;
    QString cue;
    if (verdict == Verdict::Right && screen_.slotText != screen_.right) {
        slotAfter = screen_.right;
        cue = QStringLiteral("2");
        screen_.face = QStringLiteral("smiling");
        screen_.word = kRightWord;
    } else if (verdict == Verdict::Wrong) {
        slotAfter = QString();
        cue = QStringLiteral("4");
        screen_.face = QStringLiteral("frowning");
        screen_.word = kWrongWord;
    }

    const ResponseWatch watch(screen_.window);
    QVERIFY(watch.isWatching());
    for (QElapsedTimer clock; watch.answered() == 0;) {
        if (!clock.isValid())
            clock.start();
        QVERIFY2(clock.elapsed() < 5000, "the screen does not answer pings");
        std::this_thread::sleep_for(2ms);
    }
    const size_t before = recorder_->sampleCount();
    desktop::dragBetweenPrograms(start, onScreen(screen_.board->elements()[screen_.slot]),
                                 Qt::LeftButton,
                                 drop.from == From::MoveOnly ? QStringLiteral("shift") : QString());
    if (drop.from != From::Editor) {
        // Taken as a copy, whatever the other program proposed; a move would
        // have it delete what the child dragged out of it.
        const QString ended = peerSays(QStringLiteral("ended "), 30000);
        QCOMPARE(ended,
                 verdict == Verdict::Ignored ? QStringLiteral("none") : QStringLiteral("copy"));
    }
    if (afterDrop)
        afterDrop();
    QString heard;
    if (cue.isEmpty()) {
        // The cue would have been asked for before the other program heard
        // that the drag was over.
        std::this_thread::sleep_for(300ms);
    } else {
        waitForCues([&] { return cues_->since(recorder_->recording(), before); }, 10000);
        // Any cue that followed would have been asked for at once.
        std::this_thread::sleep_for(150ms);
    }
    for (const HeardCues::Heard &h : cues_->since(recorder_->recording(), before))
        heard += (heard.isEmpty() ? QString() : QStringLiteral(" ")) + h.name;
    const qint64 longest = watch.longestWait().count();
    waits_.emplace_back(screen_.name + QStringLiteral(": ") + QTest::currentDataTag(), longest);
    qInfo("the screen answered within %lld ms through the drop", longest);

    QCOMPARE(heard, cue);
    const auto bound = drop.from == From::Digits ? kHugeFreezeBound : kFreezeBound;
    QVERIFY2(longest < bound.count(),
             qPrintable(QStringLiteral("the screen was held up for %1 ms").arg(longest)));
    QVERIFY(program_.state() == QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(readSlot(grab()), slotAfter, 3000);
    screen_.slotText = slotAfter;
    if (screen_.hasFeedback) {
        QTRY_COMPARE_WITH_TIMEOUT(readFace(grab()), screen_.face, 3000);
        auto *word = screen_.replica->findChild<CaptionLabel *>(QStringLiteral("Label5"));
        QCOMPARE(readCaption(grab(), word, {QString(), kRightWord, kWrongWord}), screen_.word);
    }
    if (drop.from == From::Editor) {
        // The editor keeps the text the child dragged out of it.
        peer_.write("text\n");
        QCOMPARE(peerSays(QStringLiteral("text ")),
                 QLatin1Char('"') + editorText + QLatin1Char('"'));
    }
}

void TestDropsE2E::whileRollingRows() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArrayList>("formats");
    QTest::addColumn<int>("verdict");
    // There is no answer yet: whatever text lands is wrong and taken out.
    QTest::newRow("a number") << int(From::Source) << QByteArrayList{"text/plain", "{W}"}
                              << int(Verdict::Wrong);
    QTest::newRow("10 MB of text")
        << int(From::Digits) << QByteArrayList{QByteArray::number(10 << 20)} << int(Verdict::Wrong);
}

void TestDropsE2E::multiplicationTable() {
    replicas_.table = std::make_unique<TableScreen>(nullptr);
    replicas_.table->show();
    replicas_.table->board()->blockSignals(true);
    screen_ = {};
    screen_.name = QStringLiteral("multiplication table");
    screen_.replica = replicas_.table.get();
    screen_.board = replicas_.table->board();
    screen_.slot = board::slotOfRow(3);
    screen_.right = QStringLiteral("18"); // table 6, row 3
    screen_.wrong = QStringLiteral("19");
    screen_.window = open(QStringLiteral("tarb"), kTableName);
    QVERIFY(screen_.window);
    // The replica's slot is drawn as the screen's will be, once a table is chosen.
    screen_.board->elements()[screen_.slot]->setEnabled(true);

    // No table chosen: the slots take nothing.
    dropAndCheck({From::Source, {"text/plain", "{R}"}}, Verdict::Ignored);
    if (QTest::currentTestFailed())
        return;
    clickOn(QStringLiteral("Option6"));
    QTest::qWait(300);
}

void TestDropsE2E::multiplicationTableHiddenSlot() {
    QVERIFY(screen_.window);
    dropAndCheck({From::Source, {"text/plain", "{R}"}}, Verdict::Right);
    if (QTest::currentTestFailed())
        return;
    // With the products shown, the slots are hidden and take nothing.
    clickOn(QStringLiteral("Check1"));
    QTest::qWait(400);
    const size_t before = recorder_->sampleCount();
    desktop::dragBetweenPrograms(peerSource_, onScreen(screen_.board->elements()[screen_.slot]));
    QCOMPARE(peerSays(QStringLiteral("ended ")), QStringLiteral("none"));
    std::this_thread::sleep_for(500ms);
    QVERIFY(cues_->since(recorder_->recording(), before).empty());
    // Shown again, the slot holds the answer it had.
    clickOn(QStringLiteral("Check1"));
    QTest::qWait(400);
    QTRY_COMPARE_WITH_TIMEOUT(readSlot(grab()), screen_.right, 3000);
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("drops-table")), screen_.window);
    back(QStringLiteral("Command3"));
    screen_ = {};
}

void TestDropsE2E::arithmetic() {
    replicas_.arithmetic =
        std::make_unique<ArithmeticScreen>(nullptr, replicas_.arithmeticCounters);
    replicas_.arithmetic->show();
    replicas_.arithmetic->board()->blockSignals(true);
    screen_ = {};
    screen_.name = QStringLiteral("addition and subtraction");
    screen_.replica = replicas_.arithmetic.get();
    screen_.board = replicas_.arithmetic->board();
    screen_.slot = board::kFirstSlot;
    screen_.hasFeedback = true;
    screen_.window = open(QStringLiteral("tarh"), kArithmeticName);
    QVERIFY(screen_.window);
    screen_.board->elements()[screen_.slot]->setEnabled(true);
    screen_.right = QStringLiteral("0");
    screen_.wrong = QStringLiteral("1");

    // Before the first draw the slot is disabled.
    dropAndCheck({From::Source, {"text/plain", "7"}}, Verdict::Ignored);
    if (QTest::currentTestFailed())
        return;
    screen_.face = QStringLiteral("none");
    screen_.word.clear();

    clickOn(QStringLiteral("Option1")); // addition, in the range 1 to 10
    clickOn(QStringLiteral("Command2"));
    QVERIFY2(waitForStop(arithmeticOperands()), "the operands never stood still");
    const QStringList operands = readCaptions(arithmeticOperands(), oneToTen());
    QVERIFY(!operands.contains(QString()));
    const int sum = operands[0].toInt() + operands[1].toInt();
    qInfo("problem: %s + %s", qPrintable(operands[0]), qPrintable(operands[1]));
    screen_.right = QString::number(sum);
    screen_.wrong = QString::number(sum + 1);
}

void TestDropsE2E::arithmeticDropsDuringTheDraw() {
    QFETCH(int, from);
    QFETCH(QByteArrayList, formats);
    QFETCH(int, verdict);
    QVERIFY(screen_.window);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Just after a draw, the next is nearly 2.5 s away: Start, the draw,
        // then Start again and the drop.
        clickOn(QStringLiteral("Command2"));
        if (!waitForStop(arithmeticOperands()))
            continue; // the click was lost, or the stop not seen: again
        bool drawing = false;
        dropAndCheck(
            {From(from), formats}, Verdict(verdict),
            [&] {
                // Start clears the slot and the feedback.
                clickOn(QStringLiteral("Command2"));
                screen_.slotText.clear();
                screen_.face = QStringLiteral("none");
                screen_.word.clear();
            },
            [&] { drawing = rolling(arithmeticOperands()); });
        if (QTest::currentTestFailed() || drawing)
            return;
        qInfo("attempt %d: the draw was over before the drop; again", attempt);
    }
    QFAIL("no drop landed while the operands were drawn");
}

void TestDropsE2E::quiz() {
    // Leave the addition screen first.
    if (screen_.window) {
        desktop::screenshotWindow(desktop::densityName(QStringLiteral("drops-arithmetic")),
                                  screen_.window);
        back(QStringLiteral("Command1"));
    }
    replicas_.quiz = std::make_unique<QuizScreen>(nullptr, replicas_.shuffleCounter);
    replicas_.quiz->show();
    replicas_.quiz->board()->blockSignals(true);
    screen_ = {};
    screen_.name = QStringLiteral("multiplication test");
    screen_.replica = replicas_.quiz.get();
    screen_.board = replicas_.quiz->board();
    screen_.slot = board::slotOfRow(1);
    screen_.right = QStringLiteral("0");
    screen_.wrong = QStringLiteral("1");
    screen_.window = open(QStringLiteral("aktbar"), kQuizName);
    QVERIFY(screen_.window);
    screen_.board->elements()[screen_.slot]->setEnabled(true);

    // Before the first shuffle the slots are disabled.
    dropAndCheck({From::Source, {"text/plain", "7"}}, Verdict::Ignored);
    if (QTest::currentTestFailed())
        return;

    // A shuffle pressed just before the stop may leave a box empty; again then.
    const QList<CaptionLabel *> firstRow = quizFactorBoxes().mid(0, 2);
    QStringList problem;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        clickOn(QStringLiteral("Command1"));
        if (waitForStop(quizFactorBoxes())) {
            problem = readCaptions(firstRow, oneToTen());
            if (!problem.contains(QString()))
                break;
        }
    }
    QVERIFY2(problem.size() == 2 && !problem.contains(QString()),
             "no shuffle stopped on a whole first row");
    qInfo("row 1: %s × %s", qPrintable(problem[0]), qPrintable(problem[1]));
    const int product = problem[0].toInt() * problem[1].toInt();
    screen_.right = QString::number(product);
    // 97 is no product of two factors up to 10.
    screen_.wrong = QStringLiteral("97");
}

void TestDropsE2E::quizDropsDuringTheShuffle() {
    QFETCH(int, from);
    QFETCH(QByteArrayList, formats);
    QFETCH(int, verdict);
    QVERIFY(screen_.window);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Just after a stop, the next is nearly two seconds away: shuffle,
        // the stop, then shuffle again and the drop.
        clickOn(QStringLiteral("Command1"));
        if (!waitForStop(quizFactorBoxes()))
            continue; // the click was lost, or the stop not seen: again
        bool shuffling = false;
        dropAndCheck(
            {From(from), formats}, Verdict(verdict),
            [&] {
                // The shuffle empties the slots.
                clickOn(QStringLiteral("Command1"));
                screen_.slotText.clear();
            },
            [&] { shuffling = rolling(quizFactorBoxes()); });
        if (QTest::currentTestFailed() || shuffling)
            return;
        qInfo("attempt %d: the shuffle was over before the drop; again", attempt);
    }
    QFAIL("no drop landed while the factors were shuffled");
}

void TestDropsE2E::programStillAnswers() {
    QVERIFY(screen_.window);
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("drops-quiz")), screen_.window);
    back(QStringLiteral("Command3"));
    QVERIFY(program_.state() == QProcess::Running);
    // Every drop's longest wait, for the record.
    for (const auto &[drop, ms] : waits_)
        qInfo("%5lld ms  %s", ms, qPrintable(drop));
}

void TestDropsE2E::cleanupTestCase() {
    if (peer_.state() != QProcess::NotRunning) {
        peer_.closeWriteChannel();
        if (!peer_.waitForFinished(3000))
            peer_.kill();
        peer_.waitForFinished();
    }
    desktop::stopProcess(program_);
    recorder_.reset();
}

QTEST_MAIN(TestDropsE2E)
#include "test_drops_e2e.moc"
