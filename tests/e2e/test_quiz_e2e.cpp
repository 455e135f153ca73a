// The multiplication test on a real X display: the program is started, the test
// screen opened from the main menu with the mouse, a shuffle pressed, the
// factors it stopped on read back from the screen, and every row answered right
// by dragging tiles with the real pointer, each right-answer cue found in the
// recording of the session's null sink. Run with QT_SCALE_FACTOR=2 it does the
// same at double density.
#include "desktop.h"
#include "heardcues.h"
#include "programmenu.h"
#include "soundrecorder.h"
#include "windownames.h"

#include "board.h"
#include "controlarray.h"
#include "look.h"
#include "mainmenu.h"
#include "numberboard.h"
#include "quizscreen.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"

#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <memory>
#include <thread>

using desktop::WindowId;
using namespace std::chrono_literals;

namespace {} // namespace

class TestQuizE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openFromTheMenu();
    void shuffleStopsOnFactorsFromOneToTen();
    void fullRowsAnsweredRightWithTheMouse();
    void dropWhileShufflingIsWrong();
    void cleanupTestCase();

private:
    // The whole screen as it is now, in device pixels.
    QImage screen() const;
    // What a control of the test screen shows on the screen now.
    QImage onScreen(const QImage &shot, const QWidget *control) const;
    QPoint centreOnScreen(const QWidget *control) const;
    // The replica's factor box Label<n>, and element `index` of its board
    // (Label2(index)).
    CaptionLabel *factorBox(int n) const;
    BoardLabel *element(int index) const;
    // The factors (right, left) of the ten rows as the screen shows them, read
    // by comparing each box with the replica's box showing "" and "1" to "10".
    std::vector<std::pair<QString, QString>> readFactors() const;
    QString readBox(const QImage &shot, int n) const;
    // Waits until the factors stand still; false if they kept changing.
    bool waitForStop(std::vector<std::pair<QString, QString>> &factors) const;
    // Waits until a cue has been heard from sample `from` on, and a little
    // longer for any that follows it.
    QStringList waitForCues(size_t from) const;
    // The cues heard in the recording from sample `from` on: "2", "4", with
    // "-" for one cut off.
    QStringList heardSince(size_t from) const;

    QProcess program_;
    WindowId menu_ = 0;
    WindowId screen_ = 0;
    QPoint origin_; // the test screen's client area on the screen
    qreal scale_ = 1;
    std::unique_ptr<MainMenu> menuReplica_;
    quiz::ShuffleCounter replicaCounter_;
    std::unique_ptr<QuizScreen> replica_;
    std::map<QString, QImage> boxLooks_; // a factor box showing each text
    std::map<QString, std::vector<int16_t>> cues_;
    std::unique_ptr<SoundRecorder> recorder_;
    std::vector<std::pair<QString, QString>> factors_;
};

void TestQuizE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    menuReplica_ = std::make_unique<MainMenu>();
    menuReplica_->show();
    replica_ = std::make_unique<QuizScreen>(nullptr, replicaCounter_);
    replica_->show();
    scale_ = replica_->devicePixelRatioF();
    CaptionLabel *box = factorBox(3);
    QStringList texts{QString()};
    for (int n = 1; n <= 10; ++n)
        texts << QString::number(n);
    for (const QString &text : texts) {
        box->setCaption(text);
        boxLooks_[text] = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QString missing;
    QVERIFY2(cuesAsPlayed({board::kRightCue, board::kWrongCue}, cues_, &missing),
             qPrintable(missing));
    recorder_ = recordTheSink(AudioOutput::rate);

    QString failure;
    menu_ = startProgramWithMenu(program_, 5000, &failure);
    QVERIFY2(menu_, qPrintable(failure));
}

QImage TestQuizE2E::screen() const {
    return desktop::grabScreen().convertToFormat(QImage::Format_RGB32);
}

QImage TestQuizE2E::onScreen(const QImage &shot, const QWidget *control) const {
    const QRect place = control->geometry();
    return shot.copy(QRect(origin_ + place.topLeft() * scale_, place.size() * scale_));
}

QPoint TestQuizE2E::centreOnScreen(const QWidget *control) const {
    return origin_ + QRectF(control->geometry()).center().toPoint() * scale_;
}

CaptionLabel *TestQuizE2E::factorBox(int n) const {
    auto *box = replica_->findChild<CaptionLabel *>(QStringLiteral("Label%1").arg(n));
    if (!box)
        qFatal("no factor box Label%d", n);
    return box;
}

BoardLabel *TestQuizE2E::element(int index) const {
    auto *found = replica_->findChild<BoardLabel *>(controlName(QStringLiteral("Label2"), index));
    if (!found)
        qFatal("no board element %d", index);
    return found;
}

QString TestQuizE2E::readBox(const QImage &shot, int n) const {
    const QImage seen = onScreen(shot, factorBox(n));
    QString best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const auto &[text, look] : boxLooks_) {
        const qint64 d = desktop::imageDistance(seen, look);
        if (d < bestDistance) {
            bestDistance = d;
            best = text;
        }
    }
    return best;
}

std::vector<std::pair<QString, QString>> TestQuizE2E::readFactors() const {
    const QImage shot = screen();
    std::vector<std::pair<QString, QString>> factors;
    for (int row = 1; row <= 10; ++row)
        factors.emplace_back(readBox(shot, QuizScreen::rightFactorBox(row)),
                             readBox(shot, QuizScreen::leftFactorBox(row)));
    return factors;
}

QStringList TestQuizE2E::heardSince(size_t from) const {
    QStringList heard;
    for (const auto &[name, match] : cuesSince(recorder_->recording(), from, cues_))
        heard << cueToken(QString(name).remove(QStringLiteral(".mp3")).remove(u'\\'), match);
    return heard;
}

bool TestQuizE2E::waitForStop(std::vector<std::pair<QString, QString>> &factors) const {
    // The shuffle has stopped once two readings a while apart agree: while it
    // rolls, twenty boxes change every 50 or 70 ms.
    factors = readFactors();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        QTest::qWait(300);
        const auto now = readFactors();
        if (now == factors)
            return true;
        factors = now;
    }
    return false;
}

QStringList TestQuizE2E::waitForCues(size_t from) const {
    return ::waitForCues([this, from] { return heardSince(from); }, 5000, 50);
}

void TestQuizE2E::openFromTheMenu() {
    QVERIFY(clickMenuCommand(menu_, *menuReplica_, scale_, QStringLiteral("aktbar")));
    screen_ = desktop::waitForWindow(kQuizName, 5000);
    QVERIFY(screen_);
    QVERIFY(desktop::waitUntilDrawn(screen_, 5000));
    const QRect place = desktop::geometry(screen_);
    QCOMPARE(place.size(), replica_->size() * scale_);
    origin_ = place.topLeft();
    desktop::screenshot(desktop::densityName(QStringLiteral("quiz-opened")));
    // Nothing is rolled yet: every factor box is empty.
    for (const auto &[right, left] : readFactors()) {
        QCOMPARE(right, QString());
        QCOMPARE(left, QString());
    }
}

void TestQuizE2E::shuffleStopsOnFactorsFromOneToTen() {
    // A shuffle pressed just before the shuffle-end timer's tick may stop before some box has
    // ticked; such a row's product is "0" and cannot be answered, so press again.
    const QPoint shuffle =
        centreOnScreen(replica_->findChild<QWidget *>(QStringLiteral("Command1")));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // A new place on the button each time: a click where the pointer
        // already is would wait for a move that never comes.
        desktop::click(shuffle + QPoint(attempt, 0));
        if (attempt == 1)
            desktop::screenshot(desktop::densityName(QStringLiteral("quiz-shuffling")));
        QVERIFY2(waitForStop(factors_), "the factor boxes kept changing");
        const bool complete = std::none_of(factors_.begin(), factors_.end(), [](const auto &f) {
            return f.first.isEmpty() || f.second.isEmpty();
        });
        if (complete)
            break;
        qInfo("attempt %d left a box empty; shuffling again", attempt);
    }
    QStringList problems;
    for (const auto &[right, left] : factors_) {
        QVERIFY(right.toInt() >= 1 && right.toInt() <= 10);
        QVERIFY(left.toInt() >= 1 && left.toInt() <= 10);
        problems << right + QStringLiteral("×") + left;
    }
    qInfo("problems: %s", qPrintable(problems.join(QStringLiteral(", "))));
}

void TestQuizE2E::fullRowsAnsweredRightWithTheMouse() {
    QVERIFY(factors_.size() == 10);
    const size_t firstDrop = recorder_->sampleCount();
    for (int row = 1; row <= 10; ++row) {
        const int product = factors_[row - 1].first.toInt() * factors_[row - 1].second.toInt();
        const size_t from = recorder_->sampleCount();
        desktop::drag(centreOnScreen(element(board::tileOfNumber(product))),
                      centreOnScreen(element(board::slotOfRow(row))), false);
        // The right-answer cue sounds; it may be cut off by the next one later,
        // but by itself it plays whole.
        const QStringList heard = waitForCues(from);
        QVERIFY2(heard.value(0).startsWith(u'2'),
                 qPrintable(QStringLiteral("row %1, tile %2: heard '%3'")
                                .arg(row)
                                .arg(product)
                                .arg(heard.join(u' '))));
    }
    QTest::qWait(300);
    desktop::screenshot(desktop::densityName(QStringLiteral("quiz-answered")));
    // Ten right-answer cues, the earlier ones perhaps cut off by the next, and
    // no wrong-answer cue at all.
    const QStringList heard = heardSince(firstDrop);
    QCOMPARE(heard.filter(QRegularExpression(QStringLiteral("^2-?$"))).size(), 10);
    QCOMPARE(heard.size(), 10);

    // Every slot shows its product: the screen looks like the replica's slot
    // with that number, not like an empty one.
    const QImage shot = screen();
    // The replica's own answer checks stay out of its way.
    replica_->board()->blockSignals(true);
    for (int row = 1; row <= 10; ++row) {
        BoardLabel *slot = element(board::slotOfRow(row));
        slot->setEnabled(true);
        slot->setCaption(QString());
        const QImage empty = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int product = factors_[row - 1].first.toInt() * factors_[row - 1].second.toInt();
        slot->setCaption(QString::number(product));
        const QImage answered = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage seen = onScreen(shot, slot);
        QVERIFY2(desktop::imageDistance(seen, answered) < desktop::imageDistance(seen, empty),
                 qPrintable(QString::number(row)));
    }
}

void TestQuizE2E::dropWhileShufflingIsWrong() {
    // Until the shuffle-end timer stops the shuffle there is no problem to answer: a tile
    // dropped then is wrong, taken out again with one wrong-answer cue, and no
    // right-answer cue follows. Tile "97" is no product of two factors, so it
    // is wrong whenever it lands; what shows that it landed while the factors
    // rolled is that they were still changing after the drop.
    const QPoint shuffle =
        centreOnScreen(replica_->findChild<QWidget *>(QStringLiteral("Command1")));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Just after a stop, the next one is nearly two seconds away.
        desktop::click(shuffle + QPoint(attempt, 2));
        std::vector<std::pair<QString, QString>> factors;
        QVERIFY(waitForStop(factors));
        desktop::click(shuffle + QPoint(attempt, 4));
        const size_t from = recorder_->sampleCount();
        desktop::drag(centreOnScreen(element(board::tileOfNumber(97))),
                      centreOnScreen(element(board::slotOfRow(1))), false);
        const bool rolling = readFactors() != readFactors();
        waitForCues(from);
        // Until the wrong-answer cue has played whole; a right-answer cue
        // would have followed it at once.
        const auto cueLength = cues_.at(board::kWrongCue).size() * 1000 / AudioOutput::rate;
        QTest::qWait(int(cueLength) + 400);
        if (!rolling) {
            qInfo("attempt %d: the shuffle had stopped before the drop; again", attempt);
            continue;
        }
        // One cue, the wrong-answer cue. (On a busy machine the recording may
        // break off inside a cue, which then reads as cut off: "4-".)
        const QStringList heard = heardSince(from);
        QCOMPARE(heard.size(), 1);
        QVERIFY2(heard.front().startsWith(u'4'), qPrintable(heard.front()));
        // The slot is empty again.
        const QImage shot = screen();
        BoardLabel *slot = element(board::slotOfRow(1));
        slot->setCaption(QString());
        const QImage empty = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        slot->setCaption(QStringLiteral("97"));
        const QImage answered = slot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage seen = onScreen(shot, slot);
        QVERIFY(desktop::imageDistance(seen, empty) < desktop::imageDistance(seen, answered));
        return;
    }
    QFAIL("no drop landed while the shuffle rolled");
}

void TestQuizE2E::cleanupTestCase() {
    desktop::stopProcess(program_);
    recorder_.reset();
}

QTEST_MAIN(TestQuizE2E)
#include "test_quiz_e2e.moc"
