// The multiplication-table screen driven on a real desktop: the built program
// started as a user starts it, real pointer drags (xdotool) of number tiles
// onto its answer slots, the answer cues found in a recording of the session's
// null sink, and drags to and from another program (textpeer). Run with
// QT_SCALE_FACTOR=2 it does the same on a screen of double density.
#include "desktop.h"
#include "heardcues.h"
#include "programmenu.h"
#include "soundrecorder.h"
#include "tableboard.h"
#include "windownames.h"

#include "board.h"
#include "look.h"
#include "mainmenu.h"
#include "sound/audiooutput.h"
#include "tablescreen.h"
#include "twips.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <memory>
#include <thread>

using desktop::WindowId;
using namespace std::chrono_literals;

namespace {} // namespace

class TestTableE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensWithNoTableChosen();
    void rightAnswerStays();
    void wrongAnswerIsEmptied();
    void everyButtonDragsATile_data();
    void everyButtonDragsATile();
    void textFromAnotherProgramIsJudgedAndKept();
    void otherDropsFromAnotherProgram_data();
    void otherDropsFromAnotherProgram();
    void tileDroppedIntoAnotherProgram();
    void checkBoxShowsTheProducts();
    void answersByTapsAlone();
    void backReturnsToTheMenu();
    void cleanupTestCase();

private:
    // The middle of the screen's control of that name on the screen, where
    // the same control stands on a screen built here.
    QPoint onScreen(const QString &control) const {
        const QWidget *widget = tableReplica_->findChild<QWidget *>(control);
        if (!widget)
            qFatal("the multiplication table has no %s", qPrintable(control));
        return table_.topLeft() + (QPointF(widget->geometry().center()) * scale_).toPoint();
    }
    QPoint tile(int number) const { return tableboard::tile(table_.topLeft(), scale_, number); }
    QPoint slotOfRow(int row) const { return tableboard::slotOfRow(table_.topLeft(), scale_, row); }
    // Whether the slot of the row shows any text: dark pixels inside its border.
    bool slotShowsText(int row) const;
    // Drags and waits until the cue it caused has sounded whole; the cues heard.
    QString dragAndListen(Qt::MouseButton button, QPoint from, QPoint to);
    // The same for a click on the tile and then one on the slot.
    QString tapTapAndListen(QPoint tile, QPoint slot);
    // Whether the tile is drawn lit, as a held one is.
    bool tileLooksHeld(int number) const;
    QString peerSays(const QString &prefix, int timeoutMs = 5000);

    qreal scale_ = 1;
    QProcess program_;
    QProcess peer_;
    QPoint peerCorner_;
    QPoint peerEdit_;
    QPoint peerBox_;
    QPoint peerSource_;
    WindowId menu_ = 0;
    WindowId window_ = 0;
    QRect table_;
    std::unique_ptr<MainMenu> replica_;
    std::unique_ptr<TableScreen> tableReplica_;
    std::unique_ptr<HeardCues> cues_;
    std::unique_ptr<SoundRecorder> recorder_;
};

void TestTableE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    replica_ = std::make_unique<MainMenu>();
    replica_->show();
    scale_ = replica_->devicePixelRatioF();
    tableReplica_ = std::make_unique<TableScreen>(nullptr);

    QString failure;
    QVERIFY2(listenForCues(QStringLiteral(KELVARO_APP_DIR), cues_, recorder_, &failure),
             qPrintable(failure));

    menu_ = startProgramWithMenu(program_, 3000, &failure);
    QVERIFY2(menu_, qPrintable(failure));

    QVERIFY(clickMenuCommand(menu_, *replica_, scale_, QStringLiteral("tarb")));
    window_ = desktop::waitForWindow(kTableName, 5000);
    QVERIFY(window_);
    QVERIFY(desktop::waitUntilDrawn(window_, 3000));
    table_ = desktop::geometry(window_);
    QCOMPARE(table_.size(), twipsSize(12435, 9690) * scale_);
}

bool TestTableE2E::slotShowsText(int row) const {
    const QImage shot = desktop::grabScreen();
    if (!QRect(QPoint(0, 0), shot.size()).contains(table_))
        qFatal("the screen could not be read");
    return tableboard::slotShowsText(shot, table_.topLeft(), scale_, row);
}

QString TestTableE2E::dragAndListen(Qt::MouseButton button, QPoint from, QPoint to) {
    const size_t before = recorder_->sampleCount();
    desktop::dragBetweenPrograms(from, to, button);
    // Long enough for any cue to sound whole, and for a second to follow.
    const double longest =
        std::max(cues_->seconds(QStringLiteral("2")), cues_->seconds(QStringLiteral("4")));
    std::this_thread::sleep_for(std::chrono::duration<double>(longest) + 600ms);
    return HeardCues::sequence(cues_->since(recorder_->recording(), before));
}

QString TestTableE2E::tapTapAndListen(QPoint tileAt, QPoint slotAt) {
    desktop::click(tileAt);
    QTest::qWait(200);
    const size_t before = recorder_->sampleCount();
    desktop::click(slotAt);
    const double longest =
        std::max(cues_->seconds(QStringLiteral("2")), cues_->seconds(QStringLiteral("4")));
    std::this_thread::sleep_for(std::chrono::duration<double>(longest) + 600ms);
    return HeardCues::sequence(cues_->since(recorder_->recording(), before));
}

bool TestTableE2E::tileLooksHeld(int number) const {
    // Across the tile's middle, between and beside its digits: the tile's own
    // colour, or the held tile's light yellow.
    const QImage shot = desktop::grabScreen();
    const QPoint centre = tile(number);
    const int half = int(board::kTileWidth / 15.0 / 2 * scale_) - 2;
    int lit = 0;
    for (int dx = -half; dx <= half; ++dx) {
        const QColor colour = shot.pixelColor(centre + QPoint(dx, 0));
        lit += colour.red() > 0xf0 && colour.green() > 0xf0 && colour.blue() < 0x90;
    }
    return lit >= 3;
}

QString TestTableE2E::peerSays(const QString &prefix, int timeoutMs) {
    return desktop::lineFrom(peer_, prefix, timeoutMs);
}

void TestTableE2E::opensWithNoTableChosen() {
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("table-opened")), window_);
    // No table is chosen: the slots take no drop, and nothing sounds.
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(18), slotOfRow(3)), QString());
    QVERIFY(!slotShowsText(3));
}

void TestTableE2E::rightAnswerStays() {
    desktop::click(onScreen(QStringLiteral("Option6"))); // table 6
    QTest::qWait(300);
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(18), slotOfRow(3)), QStringLiteral("2"));
    QVERIFY(slotShowsText(3));
}

void TestTableE2E::wrongAnswerIsEmptied() {
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(19), slotOfRow(3)), QStringLiteral("4"));
    QVERIFY(!slotShowsText(3));
    // A tile dropped on another tile changes nothing.
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(24), tile(25)), QString());
}

void TestTableE2E::everyButtonDragsATile_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("row");
    QTest::addRow("right button") << Qt::RightButton << 6 << 1;
    QTest::addRow("middle button") << Qt::MiddleButton << 12 << 2;
    QTest::addRow("left button") << Qt::LeftButton << 18 << 3;
    QTest::addRow("reordered 78") << Qt::LeftButton << 78 << 13; // 6 × 13 has no row
}

void TestTableE2E::everyButtonDragsATile() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, number);
    QFETCH(int, row);
    if (row > 10) {
        // Tile "78" is one of the reordered elements: it still carries "78",
        // which is wrong for row 10 (60).
        QCOMPARE(dragAndListen(button, tile(number), slotOfRow(10)), QStringLiteral("4"));
        QVERIFY(!slotShowsText(10));
        desktop::screenshotWindow(desktop::densityName(QStringLiteral("table-answers")), window_);
        return;
    }
    QCOMPARE(dragAndListen(button, tile(number), slotOfRow(row)), QStringLiteral("2"));
    QVERIFY(slotShowsText(row));
}

void TestTableE2E::textFromAnotherProgramIsJudgedAndKept() {
    peer_.setProcessEnvironment(desktop::programEnvironment());
    peer_.start(QStringLiteral(KELVARO_PEER), {QStringLiteral("18 ")});
    QVERIFY(peer_.waitForStarted());
    const QStringList edit = peerSays(QStringLiteral("edit ")).split(u' ');
    const QStringList box = peerSays(QStringLiteral("box ")).split(u' ');
    const QStringList source = peerSays(QStringLiteral("source ")).split(u' ');
    QCOMPARE(edit.size(), 2);
    QCOMPARE(source.size(), 2);
    QCOMPARE(box.size(), 2);
    const WindowId peerWindow = desktop::waitForWindow(kPeerName, 5000);
    QVERIFY(peerWindow);
    QVERIFY(desktop::waitUntilDrawn(peerWindow, 3000));
    const QRect peer = desktop::geometry(peerWindow);
    QVERIFY2(!peer.intersects(table_), "the peer must not cover the screen");
    peerEdit_ = peer.topLeft() + (QPointF(edit[0].toInt(), edit[1].toInt()) * scale_).toPoint();
    peerBox_ = peer.topLeft() + (QPointF(box[0].toInt(), box[1].toInt()) * scale_).toPoint();
    peerSource_ =
        peer.topLeft() + (QPointF(source[0].toInt(), source[1].toInt()) * scale_).toPoint();

    // "18 " with its blank is not "24", nor even "18": wrong, and emptied.
    QCOMPARE(dragAndListen(Qt::LeftButton, peerEdit_, slotOfRow(4)), QStringLiteral("4"));
    QVERIFY(!slotShowsText(4));
    // Taken as a copy: the other program keeps the text the child dragged.
    peer_.write("text\n");
    QCOMPARE(peerSays(QStringLiteral("text ")), QStringLiteral("\"18 \""));
}

void TestTableE2E::otherDropsFromAnotherProgram_data() {
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("heard");
    // Megabytes of text are taken and judged at once: the cue sounds whole
    // in the time a short answer's does.
    QTest::addRow("4 MB of text") << "text 4194304"
                                  << "4";
    QTest::addRow("a file") << "file /tmp/kelvaro-answer.txt"
                            << "4";
    QTest::addRow("a picture, no text") << "picture"
                                        << "";
}

void TestTableE2E::otherDropsFromAnotherProgram() {
    QFETCH(QString, offer);
    QFETCH(QString, heard);
    QVERIFY(peer_.state() == QProcess::Running);
    peer_.write(QStringLiteral("offer %1\n").arg(offer).toUtf8());
    QCOMPARE(peerSays(QStringLiteral("offered")), QString());
    QCOMPARE(dragAndListen(Qt::LeftButton, peerSource_, slotOfRow(5)), heard);
    QVERIFY(!slotShowsText(5));
    // The screen still answers: a right answer after it is taken.
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(30), slotOfRow(5)), QStringLiteral("2"));
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(31), slotOfRow(5)), QStringLiteral("4"));
}

void TestTableE2E::tileDroppedIntoAnotherProgram() {
    QVERIFY(peer_.state() == QProcess::Running);
    QCOMPARE(dragAndListen(Qt::LeftButton, tile(37), peerBox_), QString());
    QCOMPARE(peerSays(QStringLiteral("dropped ")), QStringLiteral("\"37\""));
    peer_.closeWriteChannel();
    QVERIFY(peer_.waitForFinished(5000));
}

void TestTableE2E::checkBoxShowsTheProducts() {
    desktop::click(onScreen(QStringLiteral("Check1")));
    QTest::qWait(400);
    QVERIFY(slotShowsText(10)); // the product "60" stands where the empty slot stood
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("table-products")), window_);
    // A little aside: xdotool waits for ever to move the pointer where it is.
    desktop::click(onScreen(QStringLiteral("Check1")) + QPoint(3, 1));
    QTest::qWait(400);
    QVERIFY(!slotShowsText(10));
    QVERIFY(slotShowsText(3)); // the answers are back
}

void TestTableE2E::answersByTapsAlone() {
    // Table 6 is chosen. A click on a tile holds it, lit; a click on a slot
    // puts it there and the screen answers with its cue, as for a drag.
    QVERIFY(!tileLooksHeld(42));
    desktop::click(tile(42));
    QTest::qWait(300);
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("table-held-tile")), window_);
    QVERIFY(tileLooksHeld(42));
    const size_t before = recorder_->sampleCount();
    desktop::click(slotOfRow(7));
    std::this_thread::sleep_for(std::chrono::duration<double>(cues_->seconds(QStringLiteral("2"))) +
                                600ms);
    QCOMPARE(HeardCues::sequence(cues_->since(recorder_->recording(), before)),
             QStringLiteral("2"));
    QVERIFY(slotShowsText(7));
    QVERIFY(!tileLooksHeld(42));
    // A wrong one is emptied, with the wrong-answer cue.
    QCOMPARE(tapTapAndListen(tile(47), slotOfRow(8)), QStringLiteral("4"));
    QVERIFY(!slotShowsText(8));
    // Let go with Escape: the next click on a slot puts nothing, and the one
    // after it on a tile holds that tile.
    desktop::click(tile(48));
    QTest::qWait(200);
    QVERIFY(tileLooksHeld(48));
    desktop::key(QStringLiteral("Escape"));
    QTest::qWait(200);
    QVERIFY(!tileLooksHeld(48));
    desktop::click(slotOfRow(8));
    QTest::qWait(300);
    QVERIFY(!slotShowsText(8));
    // The rest of the table by taps alone, each one right.
    for (const int row : {4, 5, 6, 9, 10})
        QCOMPARE(tapTapAndListen(tile(6 * row), slotOfRow(row)), QStringLiteral("2"));
    QCOMPARE(tapTapAndListen(tile(48), slotOfRow(8)), QStringLiteral("2"));
    for (int row = 1; row <= 10; ++row)
        QVERIFY2(slotShowsText(row), qPrintable(QString::number(row)));
    desktop::screenshotWindow(desktop::densityName(QStringLiteral("table-answered-by-taps")),
                              window_);
}

void TestTableE2E::backReturnsToTheMenu() {
    desktop::click(onScreen(QStringLiteral("Command3")));
    QVERIFY(desktop::waitForWindowGone(window_, 3000));
    QVERIFY(desktop::exists(menu_));
}

void TestTableE2E::cleanupTestCase() {
    desktop::stopProcess(peer_);
    desktop::stopProcess(program_);
    recorder_.reset();
}

QTEST_MAIN(TestTableE2E)
#include "test_table_e2e.moc"
