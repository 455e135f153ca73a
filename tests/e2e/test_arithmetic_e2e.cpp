// A child's session on the addition-and-subtraction screen, on a real display
// with a window manager: the built program is started, the screen opened from
// the main menu, the operation chosen and Start pressed with the real mouse;
// once the draw has frozen the operands they are read off the screen, the
// right tile and then a wrong one are dragged onto the answer slot, and the
// cues are found in the recording of the session's null sink. Run with
// QT_SCALE_FACTOR=2 it does the same at double density.
//
// The screen is read by comparing what it shows with the same controls drawn
// here, off-screen, on an identical window: each operand is the number whose
// drawing is nearest to it.
#include "desktop.h"
#include "heardcues.h"
#include "programmenu.h"
#include "replicas.h"
#include "soundrecorder.h"
#include "windownames.h"

#include "arithmeticscreen.h"
#include "board.h"
#include "captionlabel.h"
#include "imagebox.h"
#include "look.h"
#include "mainmenu.h"
#include "numberboard.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <thread>

using desktop::WindowId;
using namespace std::chrono_literals;

namespace {

const QString kRightWord = QStringLiteral("أحــســنـت");
const QString kWrongWord = QStringLiteral("حــاول");

} // namespace

class TestArithmeticE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenOpensFromTheMenu();
    void answerProblems_data();
    void answerProblems();
    void leaveTheScreen();
    void cleanupTestCase();

private:
    // The screen's client area as it is now.
    QImage grabScreen() const;
    // The part of a grab where the replica's widget stands.
    QImage part(const QImage &grab, const QWidget *widget) const;
    // The replica's widget as it draws itself, in device pixels.
    QImage drawn(QWidget *widget) const;
    // The text, of the candidates, that the replica's label draws nearest to
    // what the screen shows in its place.
    QString readLabel(const QImage &grab, const QString &label, const QStringList &candidates);
    // Which face the screen shows: "smiling", "frowning" or "none".
    QString readFace(const QImage &grab);
    // Waits until the operands have stood still for a while, and reads them.
    bool waitForProblem(int bound, int *first, int *second);
    // The replica's board element (a tile or the answer slot), by its name.
    QWidget *element(int index) const;
    QPoint onScreen(const QWidget *widget) const;
    QPoint tileCentre(int number) const;
    void dragTile(int number);
    // The cues heard since sample `from`, in order ("2 4"), once they are over.
    QString heardSince(size_t from);
    // A screenshot of the whole display, kept with the other tests' ones.
    void screenshot(const QString &name) const;

    QProcess program_;
    WindowId menu_ = 0;
    WindowId screen_ = 0;
    QPoint origin_; // the screen's client area on the display
    qreal scale_ = 1;
    Replicas replicas_;
    std::map<QString, std::vector<int16_t>> cues_;
    std::unique_ptr<SoundRecorder> recorder_;
};

void TestArithmeticE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    replicas_.menu = std::make_unique<MainMenu>();
    replicas_.menu->show();
    replicas_.arithmetic =
        std::make_unique<ArithmeticScreen>(nullptr, replicas_.arithmeticCounters);
    replicas_.arithmetic->show();
    // On the screen the slot is enabled by the first draw.
    element(board::kFirstSlot)->setEnabled(true);
    scale_ = replicas_.arithmetic->devicePixelRatioF();

    QString missing;
    QVERIFY2(cuesAsPlayed({QStringLiteral("\\2.mp3"), QStringLiteral("\\4.mp3")}, cues_, &missing),
             qPrintable(missing));
    recorder_ = recordTheSink(AudioOutput::rate);

    QString failure;
    menu_ = startProgramWithMenu(program_, 3000, &failure);
    QVERIFY2(menu_, qPrintable(failure));
}

void TestArithmeticE2E::screenOpensFromTheMenu() {
    QVERIFY(clickMenuCommand(menu_, *replicas_.menu, scale_, QStringLiteral("tarh")));
    screen_ = desktop::waitForWindow(kArithmeticName, 5000);
    QVERIFY(screen_);
    const QRect place = desktop::geometry(screen_);
    QCOMPARE(place.size(), twipsSize(12465, 8880) * scale_);
    origin_ = place.topLeft();
    QVERIFY(desktop::waitUntilDrawn(screen_, 3000));
    // The faces show only once an answer is judged.
    QTRY_COMPARE_WITH_TIMEOUT(readFace(grabScreen()), QStringLiteral("none"), 3000);
    screenshot(desktop::densityName(QStringLiteral("arithmetic-opened")));

    // Start before an operation is chosen only asks for one.
    desktop::click(
        onScreen(replicas_.arithmetic->findChild<QWidget *>(QStringLiteral("Command2"))));
    const WindowId box = desktop::waitForWindow(QStringLiteral("^Kelvaro$"), 5000);
    QVERIFY(box);
    QCOMPARE(desktop::transientFor(box), screen_);
    QVERIFY(desktop::waitUntilDrawn(box, 3000));
    screenshot(desktop::densityName(QStringLiteral("arithmetic-choose-operation")));
    desktop::key(QStringLiteral("Return"));
    QVERIFY(desktop::waitForWindowGone(box, 3000));
}

void TestArithmeticE2E::answerProblems_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("bound");
    QTest::addRow("addition 1 to 10") << "Option1"
                                      << "Option3" << 10;
    QTest::addRow("subtraction 1 to 20") << "Option2"
                                         << "Option4" << 20;
}

void TestArithmeticE2E::answerProblems() {
    QFETCH(QString, operation);
    QFETCH(QString, range);
    QFETCH(int, bound);
    const bool addition = operation == QLatin1String("Option1");

    desktop::click(onScreen(replicas_.arithmetic->findChild<QRadioButton *>(operation)));
    desktop::click(onScreen(replicas_.arithmetic->findChild<QRadioButton *>(range)));
    desktop::click(
        onScreen(replicas_.arithmetic->findChild<QWidget *>(QStringLiteral("Command2"))));
    if (addition) {
        QTest::qWait(800);
        screenshot(desktop::densityName(QStringLiteral("arithmetic-drawing")));
    }
    int first = 0;
    int second = 0;
    QVERIFY2(waitForProblem(bound, &first, &second), "the operands never stood still");
    qInfo("problem: %d %s %d", first, addition ? "+" : "-", second);
    QVERIFY(first >= 1 && first <= bound && second >= 1 && second <= bound);
    const QString sign = readLabel(grabScreen(), QStringLiteral("Label1(0)"),
                                   {QStringLiteral("+"), QStringLiteral("-"), QString()});
    QCOMPARE(sign, addition ? QStringLiteral("+") : QStringLiteral("-"));
    if (!addition)
        QVERIFY2(first > second, "every subtraction shown can be answered with a tile");
    const int answer = addition ? first + second : first - second;

    const QStringList words{QString(), kRightWord, kWrongWord};
    const QStringList slotTexts{QString(), QString::number(answer), QString::number(answer + 1)};

    size_t from = recorder_->sampleCount();
    dragTile(answer);
    QTRY_COMPARE_WITH_TIMEOUT(readFace(grabScreen()), QStringLiteral("smiling"), 3000);
    QImage grab = grabScreen();
    QCOMPARE(readLabel(grab, QStringLiteral("Label5"), words), kRightWord);
    QCOMPARE(readLabel(grab, QStringLiteral("Label2(50)"), slotTexts), QString::number(answer));
    screenshot(desktop::densityName(addition ? QStringLiteral("arithmetic-right")
                                             : QStringLiteral("arithmetic-right-subtraction")));
    QCOMPARE(heardSince(from), QStringLiteral("2"));

    from = recorder_->sampleCount();
    dragTile(answer + 1);
    QTRY_COMPARE_WITH_TIMEOUT(readFace(grabScreen()), QStringLiteral("frowning"), 3000);
    grab = grabScreen();
    QCOMPARE(readLabel(grab, QStringLiteral("Label5"), words), kWrongWord);
    QCOMPARE(readLabel(grab, QStringLiteral("Label2(50)"), slotTexts), QString());
    screenshot(desktop::densityName(addition ? QStringLiteral("arithmetic-wrong")
                                             : QStringLiteral("arithmetic-wrong-subtraction")));
    QCOMPARE(heardSince(from), QStringLiteral("4"));
}

void TestArithmeticE2E::leaveTheScreen() {
    desktop::click(
        onScreen(replicas_.arithmetic->findChild<QWidget *>(QStringLiteral("Command1"))));
    QVERIFY(desktop::waitForWindowGone(screen_, 3000));
    QVERIFY(desktop::exists(menu_));
}

void TestArithmeticE2E::cleanupTestCase() {
    desktop::stopProcess(program_);
    recorder_.reset();
}

QImage TestArithmeticE2E::grabScreen() const {
    return desktop::grab(screen_);
}

void TestArithmeticE2E::screenshot(const QString &name) const {
    desktop::screenshot(name);
}

QImage TestArithmeticE2E::part(const QImage &grab, const QWidget *widget) const {
    const QRect place(widget->mapTo(replicas_.arithmetic.get(), QPoint(0, 0)) * scale_,
                      widget->size() * scale_);
    return grab.copy(place);
}

QImage TestArithmeticE2E::drawn(QWidget *widget) const {
    // The window draws it with what lies behind, as on the screen.
    const QRect place(widget->mapTo(replicas_.arithmetic.get(), QPoint(0, 0)), widget->size());
    QImage image = replicas_.arithmetic->grab(place).toImage();
    image.setDevicePixelRatio(1);
    return image;
}

QString TestArithmeticE2E::readLabel(const QImage &grab, const QString &name,
                                     const QStringList &candidates) {
    auto *label = replicas_.arithmetic->findChild<CaptionLabel *>(name);
    if (!label)
        qFatal("no label %s", qPrintable(name));
    const QImage shown = part(grab, label);
    // The replica only draws: its own check must not judge the slot.
    const QSignalBlocker quiet(label);
    QString nearest;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QString &text : candidates) {
        label->setCaption(text);
        const qint64 d = desktop::imageDistance(shown, drawn(label));
        if (d < best) {
            best = d;
            nearest = text;
        }
    }
    label->setCaption(QString());
    return nearest;
}

QString TestArithmeticE2E::readFace(const QImage &grab) {
    auto *smiling = replicas_.arithmetic->findChild<ImageBox *>(QStringLiteral("Image1"));
    auto *frowning = replicas_.arithmetic->findChild<ImageBox *>(QStringLiteral("Image2"));
    const QImage shown = part(grab, smiling);
    const std::pair<const char *, std::pair<bool, bool>> faces[] = {
        {"none", {false, false}}, {"smiling", {true, false}}, {"frowning", {false, true}}};
    QString nearest;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const auto &[face, visible] : faces) {
        smiling->setVisible(visible.first);
        frowning->setVisible(visible.second);
        const qint64 d =
            desktop::imageDistance(shown, drawn(smiling->isVisible() ? smiling : frowning));
        if (d < best) {
            best = d;
            nearest = QLatin1String(face);
        }
    }
    smiling->setVisible(false);
    frowning->setVisible(false);
    return nearest;
}

bool TestArithmeticE2E::waitForProblem(int bound, int *first, int *second) {
    // An empty box is one of the readings: read as the nearest number, it
    // would pass for a problem that stands.
    QStringList numbers{QString()};
    for (int n = 1; n <= bound; ++n)
        numbers << QString::number(n);
    QElapsedTimer clock;
    clock.start();
    QString last;
    int same = 0;
    while (clock.elapsed() < 20000) {
        const QImage grab = grabScreen();
        const QString a = readLabel(grab, QStringLiteral("Label3"), numbers);
        const QString b = readLabel(grab, QStringLiteral("Label6"), numbers);
        const QString now = a + u' ' + b;
        same = now == last ? same + 1 : 0;
        last = now;
        // A draw tick fires every 2.5 s; operands that stood still for a
        // second have been frozen by one.
        if (same >= 4) {
            *first = a.toInt();
            *second = b.toInt();
            return true;
        }
        QTest::qWait(250);
    }
    return false;
}

QPoint TestArithmeticE2E::onScreen(const QWidget *widget) const {
    const QPoint centre = widget->mapTo(replicas_.arithmetic.get(), widget->rect().center());
    return origin_ + centre * scale_;
}

QWidget *TestArithmeticE2E::element(int index) const {
    auto *found =
        replicas_.arithmetic->findChild<BoardLabel *>(controlName(QStringLiteral("Label2"), index));
    if (!found)
        qFatal("no board element %d", index);
    return found;
}

QPoint TestArithmeticE2E::tileCentre(int number) const {
    return onScreen(element(board::tileOfNumber(number)));
}

void TestArithmeticE2E::dragTile(int number) {
    desktop::drag(tileCentre(number), onScreen(element(board::kFirstSlot)), false);
}

QString TestArithmeticE2E::heardSince(size_t from) {
    // Long enough for either cue to have played to its end.
    size_t longest = 0;
    for (const auto &[name, cue] : cues_)
        longest = std::max(longest, cue.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(longest * 1000 / AudioOutput::rate) +
                                400ms);
    QStringList heard;
    for (const auto &[name, match] : cuesSince(recorder_->recording(), from, cues_))
        heard << QString(name).remove(QStringLiteral(".mp3")).remove(u'\\');
    return heard.join(u' ');
}

QTEST_MAIN(TestArithmeticE2E)
#include "test_arithmetic_e2e.moc"
