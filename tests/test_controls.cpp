/*
 * Exercises the parts that the program's screens share: captions, numbered control sets,
 * switchable timers, twip conversion, message boxes, window placement, fonts and pictures. QtTest
 * calls initTestCase first, which puts the program's look on qApp, and then runs the other slots
 * in the order of their declaration. A slot whose name ends in _data fills a table, and its
 * partner without that ending runs once for each row, fetching the columns by name. The class has
 * no fields, so what one test can hand to the next is limited to settings of the application.
 * Message box tests arrange the answer before the call that blocks, and one test starts this same
 * executable again to watch it stop.
 */
#include "captionlabel.h"
#include "controlarray.h"
#include "imagebox.h"
#include "look.h"
#include "messagebox.h"
#include "pictures.h"
#include "switchtimer.h"
#include "testsupport.h"
#include "twips.h"
#include "window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// QtTest finds the tests through the meta-object, so a new one must be declared under private
// slots to be run. A table slot and its test are paired by name alone: renaming one without the
// other leaves the test with no rows to fetch.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captionRaisesChangeOnlyOnRealChange();
    void captionChangeNestsInsideTheSetter();
    void controlArrayKeepsDesignIndices();
    void controlArrayDropsRemovedAndDeletedControls();
    void missingElementStopsTheProgram();
    void twipsRectEdges_data();
    void twipsRectEdges();
    void switchingOnARunningTimerLeavesItsPhase();
    void switchingTimersOnAndOff();
    void twipsToPixels_data();
    void twipsToPixels();
    void messageBoxShowsWhatItIsGiven();
    void messageBoxTitleDefaultsToProgram();
    void windowDesignSetsBorderAndButtons_data();
    void windowDesignSetsBorderAndButtons();
    void framePlacedOnTheScreen_data();
    void framePlacedOnTheScreen();
    void placeAskedOfTheWindowManager_data();
    void placeAskedOfTheWindowManager();
    void windowLargerThanTheScreenKeepsItsStartInView();
    void arabicTitlesStartLeftToRight_data();
    void arabicTitlesStartLeftToRight();
    void designFontsAreSubstituted();
    void heldCaptionGrowsItsControl_data();
    void heldCaptionGrowsItsControl();
    void imageBoxLoadsPictures();
    void everyWindowBearsTheIcon();
};

// Runs once before the first test. The font test reads QApplication::font() without setting it, so
// what it finds there depends on this call.
void TestControls::initTestCase() {
    look::applyApplicationLook(*qApp);
}

// The count of signals adds up over the test: null text on a new label gives none, "18" one, "18"
// again none, then "19" and the empty text one each, 3 in the end. The signal comes from within
// setCaption, so no event loop has to run before the count is read.
void TestControls::captionRaisesChangeOnlyOnRealChange() {
    CaptionLabel label;
    QSignalSpy spy(&label, &CaptionLabel::change);
    label.setCaption(QString());
    QCOMPARE(spy.count(), 0);
    label.setCaption(QStringLiteral("18"));
    QCOMPARE(spy.count(), 1);
    label.setCaption(QStringLiteral("18"));
    QCOMPARE(spy.count(), 1);
    label.setCaption(QStringLiteral("19"));
    label.setCaption(QString());
    QCOMPARE(spy.count(), 3);
    QCOMPARE(label.caption(), QString());
}

void TestControls::captionChangeNestsInsideTheSetter() {
    // A handler that empties its own label on a wrong text runs once more, nested,
    // on the empty text, and emptying the already empty label ends the nesting.
    CaptionLabel label;
    QStringList seen;
    int depth = 0;
    int maxDepth = 0;
    // The handler runs inside setCaption, on the same thread, so depth measures true nesting. The
    // caption is recorded before it is compared, because the nested setter changes it. For "19":
    // depth 1 records "19" and empties the label, depth 2 records the empty text and sets it once
    // more, which changes nothing and so raises no third call.
    QObject::connect(&label, &CaptionLabel::change, [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        seen << label.caption();
        if (label.caption() != QLatin1String("18"))
            label.setCaption(QString());
        --depth;
    });
    label.setCaption(QStringLiteral("19"));
    QCOMPARE(seen, (QStringList{QStringLiteral("19"), QString()}));
    QCOMPARE(maxDepth, 2);
    QCOMPARE(label.caption(), QString());

    // Emptied first, or the two entries left by the wrong text would stand before "18" in the
    // comparison below.
    seen.clear();
    label.setCaption(QStringLiteral("18"));
    QCOMPARE(seen, QStringList{QStringLiteral("18")});
    QCOMPARE(label.caption(), QStringLiteral("18"));
}

// The indices go in out of order and with gaps, and must come back ascending: 109, 50, 0, 101 are
// listed as 0, 50, 101, 109. The size counts the controls held, 4 here, and not the highest index
// plus one.
void TestControls::controlArrayKeepsDesignIndices() {
    QWidget parent;
    ControlArray<QWidget> array;
    for (const int index : {109, 50, 0, 101})
        array.insert(index, new QWidget(&parent));
    QCOMPARE(array.size(), std::size_t(4));
    QCOMPARE(array.indices(), (std::vector<int>{0, 50, 101, 109}));
    QVERIFY(array.contains(50));
    QVERIFY(!array.contains(51));
    // Asking with value() for an index that is not held gives null. The square brackets are the
    // strict way to ask: missingElementStopsTheProgram shows that they end the program for the
    // same index.
    QCOMPARE(array.value(51), nullptr);
    // The index follows the name in round brackets. The counting tests look up their picture cells
    // by names of this form, such as Image1(0).
    QCOMPARE(controlName(QStringLiteral("Label2"), 50), QStringLiteral("Label2(50)"));
}

// Follows three controls to different ends: one stays, one is destroyed behind the array's back,
// one is taken out by remove(). Afterwards the array must know of index 0 alone, though nobody
// told it about the destroyed control.
void TestControls::controlArrayDropsRemovedAndDeletedControls() {
    QWidget parent;
    ControlArray<QWidget> array;
    auto *kept = new QWidget(&parent);
    auto *deleted = new QWidget(&parent);
    auto *removed = new QWidget(&parent);
    array.insert(0, kept);
    array.insert(1, deleted);
    array.insert(2, removed);

    delete deleted;
    array.remove(2);
    QCOMPARE(array.indices(), std::vector<int>{0});
    QCOMPARE(array.size(), std::size_t(1));
    QVERIFY(!array.contains(1));
    QCOMPARE(array.value(1), nullptr);
    QVERIFY(!array.contains(2));
    QCOMPARE(array[0], kept);
    // The removed control is the parent's still; only the array let it go.
    QCOMPARE(removed->parent(), &parent);
    // A deleted element's index can be used again.
    auto *replacement = new QWidget(&parent);
    array.insert(1, replacement);
    QCOMPARE(array[1], replacement);
}

// The period is 300 ms and the second switching on comes 200 ms into it. If it leaves the phase
// alone, the tick falls about 100 ms later, at 300 ms on the clock.
void TestControls::switchingOnARunningTimerLeavesItsPhase() {
    SwitchTimer timer(QStringLiteral("Timer3"), 300, false, nullptr);
    QElapsedTimer clock;
    qint64 firedAt = -1;
    connect(&timer, &QTimer::timeout, this, [&] {
        // Keeps the first tick only. The timer goes on running while the test waits, and a later
        // tick would otherwise overwrite the time that is checked.
        if (firedAt < 0)
            firedAt = clock.elapsed();
    });
    // The clock starts before the timer, so its reading at the tick cannot be shorter than the
    // time the timer has really run.
    clock.start();
    timer.setEnabled(true);
    QTest::qWait(200);
    timer.setEnabled(true); // already on: must not restart the 300 ms period
    QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 2000);
    // Restarted, the first tick would come at 500 ms.
    QVERIFY2(firedAt < 450, qPrintable(QString::number(firedAt)));
    // The lower bound shows that a full period passed after the first switching on; 10 ms are
    // allowed for a tick that comes slightly early.
    QVERIFY(firedAt >= 290);
}

void TestControls::switchingTimersOnAndOff() {
    QObject owner;
    // The third argument says whether the timer runs from the start, and the first becomes its
    // object name, by which the screens' timers can be found. Both timers belong to owner, which
    // deletes them at the end of the test.
    SwitchTimer *on = new SwitchTimer(QStringLiteral("Timer1"), 6000, true, &owner);
    SwitchTimer *off = new SwitchTimer(QStringLiteral("Timer4"), 100, false, &owner);
    QCOMPARE(on->objectName(), QStringLiteral("Timer1"));
    QVERIFY(on->isEnabled());
    QVERIFY(!off->isEnabled());
    // Qt's coarse timers may be off by about 5 percent of their interval, which on 6000 ms would
    // be 300 ms.
    QCOMPARE(on->timerType(), Qt::PreciseTimer);
    off->setEnabled(true);
    QVERIFY(off->isEnabled());
    off->setEnabled(false);
    // Switching off a timer that is already off must be harmless, just as switching on a running
    // one is.
    off->setEnabled(false);
    QVERIFY(!off->isEnabled());
    // The spy is set after the switching off, so it would catch just those ticks that come too
    // late. With a period of 100 ms, a timer still running would tick twice within the 250 ms
    // waited.
    QSignalSpy ticks(off, &QTimer::timeout);
    QTest::qWait(250);
    QCOMPARE(ticks.count(), 0);
}

// One pixel is 15 twips, so 10845 twips make 723 pixels. The rows for 7 and 8 sit on either side
// of the half: 7 / 15 = 0.47 gives 0 and 8 / 15 = 0.53 gives 1.
void TestControls::twipsToPixels_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::addRow("main menu width") << 10845 << 723;
    QTest::addRow("main menu height") << 7590 << 506;
    QTest::addRow("splash width") << 7515 << 501;
    QTest::addRow("one pixel") << 15 << 1;
    QTest::addRow("rounds down below half") << 7 << 0;
    QTest::addRow("rounds up from half") << 8 << 1;
    QTest::addRow("zero") << 0 << 0;
}

void TestControls::twipsToPixels() {
    QFETCH(int, twips);
    QFETCH(int, pixels);
    // The leading colons are needed: the fetched column is a local variable named twips, which
    // hides the function of that name.
    QCOMPARE(::twips(twips), pixels);
}

// Each row holds two controls that touch in the design, side by side or one above the other. The
// rectangle must be converted by its edges: the right edge is rounded from left plus width, and
// the pixel width is the difference of the rounded edges.
void TestControls::twipsRectEdges_data() {
    QTest::addColumn<QRect>("first");  // left, top, width, height in twips
    QTest::addColumn<QRect>("second"); // its neighbour to the right or below
    QTest::addColumn<QRect>("pixels"); // what the first becomes
    // Rounding left (8 -> 1 px) and width (23 -> 2 px) on their own would end
    // the first at 3 px, over the neighbour that starts at 31 twips (2 px).
    QTest::addRow("overlap removed")
        << QRect(8, 0, 23, 15) << QRect(31, 0, 15, 15) << QRect(1, 0, 1, 1);
    // left 7 (0 px) + width 8 (1 px) would end at 1 px while the neighbour at
    // 15 twips starts at 1 px: they touch, as designed.
    QTest::addRow("odd left") << QRect(7, 0, 8, 30) << QRect(15, 0, 10, 30) << QRect(0, 0, 1, 2);
    // Rounding separately: left 22 -> 1, width 22 -> 1, right at 2 px; the
    // neighbour at 44 twips starts at 3 px, and by edges the first ends there.
    QTest::addRow("gap closed") << QRect(22, 0, 22, 15) << QRect(44, 0, 15, 15)
                                << QRect(1, 0, 2, 1);
    // The same rule downwards: the top at 22 twips gives 1 pixel (1.47), the bottom at 44 gives 3
    // (2.93), so the height is 2 and the neighbour below starts at 3.
    QTest::addRow("rows") << QRect(0, 22, 15, 22) << QRect(0, 44, 15, 15) << QRect(0, 1, 1, 2);
    // Whole pixels stay exactly as they are.
    QTest::addRow("board tile") << QRect(6720, 240, 615, 735) << QRect(7335, 240, 615, 735)
                                << QRect(448, 16, 41, 49);
}

void TestControls::twipsRectEdges() {
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    QFETCH(QRect, pixels);
    const QRect a = twipsRect(first.x(), first.y(), first.width(), first.height());
    const QRect b = twipsRect(second.x(), second.y(), second.width(), second.height());
    QCOMPARE(a, pixels);
    // Controls that touch in the design touch on the screen: no overlap, no gap.
    if (first.x() + first.width() == second.x()) {
        // The edge is worked out as x plus width because QRect::right() lies one pixel further
        // left, on the last column inside the rectangle.
        QCOMPARE(a.x() + a.width(), b.x());
    } else {
        // A row whose rectangles do not touch to the right must touch below. A row that does
        // neither fails here, so a slip in the table is not passed over.
        QCOMPARE(first.y() + first.height(), second.y());
        QCOMPARE(a.y() + a.height(), b.y());
    }
    QVERIFY(!a.intersects(b));
}

// Plays two parts. With the variable set it is the child, which asks for the missing element;
// without it, it is the parent, which starts the child and judges how it ended.
void TestControls::missingElementStopsTheProgram() {
    // A missing element is a fault that stops the program in every build;
    // run it in a child process and look at how that ends.
    if (qEnvironmentVariableIsSet("KELVARO_ASK_MISSING_ELEMENT")) {
        QWidget parent;
        ControlArray<QWidget> array;
        array.insert(50, new QWidget(&parent));
        // The child is expected to stop while it evaluates array[51], before anything is printed.
        // Only 50 is held, so a neighbouring index is not enough.
        std::printf("%p\n", static_cast<void *>(array[51]));
        // Reached only if the missing element did not stop the program. Leaving with 0 then makes
        // the child look successful, which is just what the parent's check refuses.
        std::exit(0);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVARO_ASK_MISSING_ELEMENT"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Naming the slot as argument makes the child run this test alone and not the whole set. The
    // variable must be in its environment before the start, or the child would take the parent's
    // part and start a child of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("missingElementStopsTheProgram")});
    QVERIFY(child.waitForFinished(30000));
    // Both ways of stopping count, since an abort may be reported as a crash or as an exit code
    // other than 0.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    // Both streams are searched, because the message may come on either of them. It must name the
    // index asked for, 51, so that a child that failed for another reason does not pass.
    const QByteArray said = child.readAllStandardError() + child.readAllStandardOutput();
    QVERIFY2(said.contains("no element 51"), said.constData());
}

void TestControls::messageBoxShowsWhatItIsGiven() {
    QWidget owner;
    // The answer has to be arranged first: showMessage does not return until its box is closed.
    // The button pressed is No while the default is Yes, so the value returned is seen to come
    // from the press and not from the default.
    auto seen = answerNextMessageBox(QMessageBox::No);
    const auto answer =
        showMessage(&owner, QStringLiteral("سؤال ؟"), QMessageBox::Question,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QStringLiteral("عنوان"));
    QVERIFY(seen->seen);
    QCOMPARE(answer, QMessageBox::No);
    QCOMPARE(seen->text, QStringLiteral("سؤال ؟"));
    QCOMPARE(seen->title, QStringLiteral("عنوان"));
    QCOMPARE(seen->icon, QMessageBox::Question);
    QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(seen->defaultButton, QMessageBox::Yes);
    QCOMPARE(seen->direction, Qt::RightToLeft);
    QVERIFY(seen->modal);
    // In a right-to-left widget Qt mirrors AlignRight to the left side unless AlignAbsolute is set
    // as well, so both flags are needed for the text to stand at the right.
    QVERIFY(seen->textAlignment & Qt::AlignRight);
    QVERIFY(seen->textAlignment & Qt::AlignAbsolute);
}

void TestControls::messageBoxTitleDefaultsToProgram() {
    auto seen = answerNextMessageBox(QMessageBox::Ok);
    // No owner, buttons, default or title are given here. What is left out must come to a single
    // Ok button and the program's name in the title bar.
    const auto answer = showMessage(nullptr, QStringLiteral("تنبيه"), QMessageBox::Warning);
    QVERIFY(seen->seen);
    QCOMPARE(answer, QMessageBox::Ok);
    QCOMPARE(seen->title, QStringLiteral("Kelvaro"));
    QCOMPARE(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen->icon, QMessageBox::Warning);
}

void TestControls::windowDesignSetsBorderAndButtons_data() {
    QTest::addColumn<bool>("sizable");
    QTest::addColumn<bool>("controlBox");
    QTest::addColumn<bool>("minimize");
    QTest::addRow("fixed, no control box") << false << false << false;
    QTest::addRow("sizable, no control box") << true << false << false;
    QTest::addRow("sizable with close and minimize") << true << true << true;
}

void TestControls::windowDesignSetsBorderAndButtons() {
    QFETCH(bool, sizable);
    QFETCH(bool, controlBox);
    QFETCH(bool, minimize);
    QWidget window;
    WindowDesign design;
    design.caption = QString(5, u' ') + QStringLiteral("Kelvaro");
    design.clientSize = QSize(300, 200);
    design.sizable = sizable;
    design.controlBox = controlBox;
    design.minimizeButton = minimize;
    design.background = look::kWindowColour;
    applyWindowDesign(&window, design);

    QCOMPARE(window.windowTitle(), design.caption);
    QCOMPARE(window.size(), QSize(300, 200));
    // The designed size is the least size in each row, sizable or not. A sizable window can
    // therefore grow but not shrink below its controls; a fixed one has the same size as its upper
    // limit too.
    QCOMPARE(window.minimumSize(), QSize(300, 200));
    QCOMPARE(window.maximumSize() == QSize(300, 200), !sizable);
    const Qt::WindowFlags flags = window.windowFlags();
    // CustomizeWindowHint switches off the title bar buttons that Qt would add by itself, so the
    // flags checked below are exactly the ones the design asked for. The maximize button is absent
    // even when the window is sizable.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), controlBox);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimize);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), look::kWindowColour);
}

void TestControls::framePlacedOnTheScreen_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QRect>("placed");
    // Placing in brief: a side that fits is centred in the free area, with halves dropped; a
    // height that does not fit starts at the area's top; a width that does not fit keeps the edge
    // where reading starts.
    const QRect screen(0, 0, 1024, 768);
    // A panel of 32 pixels along the top leaves this free.
    const QRect underPanel(0, 32, 1024, 736);
    // Across, (1024 - 723) / 2 = 150.5 gives 150; down, (768 - 543) / 2 = 112.5 gives 112.
    QTest::addRow("fits: centred")
        << QSize(723, 543) << screen << Qt::RightToLeft << QRect(150, 112, 723, 543);
    QTest::addRow("fits exactly") << QSize(1024, 768) << screen << Qt::RightToLeft << screen;
    // The area's own top is added after the centring: 32 + (736 - 683) / 2 = 32 + 26 = 58.
    QTest::addRow("centred below a panel")
        << QSize(829, 683) << underPanel << Qt::RightToLeft << QRect(97, 58, 829, 683);
    QTest::addRow("too tall: top at the area's top")
        << QSize(752, 800) << screen << Qt::RightToLeft << QRect(136, 0, 752, 800);
    QTest::addRow("too tall below a panel")
        << QSize(752, 760) << underPanel << Qt::RightToLeft << QRect(136, 32, 752, 760);
    // With the right edges together the left one lies at 1024 - 1088 = -64, so the overhang falls
    // on the side where a right-to-left line ends. The height still fits and is centred: (768 -
    // 600) / 2 = 84.
    QTest::addRow("too wide, right to left: right edge kept")
        << QSize(1088, 600) << screen << Qt::RightToLeft << QRect(-64, 84, 1088, 600);
    QTest::addRow("too wide, left to right: left edge kept")
        << QSize(1088, 600) << screen << Qt::LeftToRight << QRect(0, 84, 1088, 600);
    QTest::addRow("too large both ways")
        << QSize(1244, 1006) << screen << Qt::RightToLeft << QRect(-220, 0, 1244, 1006);
    // The area's left counts as well: its right edge is at 2048, and 2048 - 1244 = 804.
    QTest::addRow("too large on a second screen") << QSize(1244, 1006) << QRect(1024, 0, 1024, 768)
                                                  << Qt::RightToLeft << QRect(804, 0, 1244, 1006);
}

void TestControls::framePlacedOnTheScreen() {
    QFETCH(QSize, frame);
    QFETCH(QRect, area);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QRect, placed);
    QCOMPARE(placedFrame(frame, area, direction), placed);
}

void TestControls::placeAskedOfTheWindowManager_data() {
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("placement");
    QTest::addColumn<QPoint>("asked");
    // The menu's frame centred on a 1280x1024 screen.
    QTest::addRow("client kept in place: inside the borders and under the title bar")
        << QMargins(4, 30, 4, 4) << int(FramePlacement::ClientKeptInPlace) << QPoint(276, 272);
    // Here the point asked for is taken as the corner of the frame itself, so the margins are not
    // added. In the row above they are: 272 + 4 = 276 across and 242 + 30 = 272 down.
    QTest::addRow("weston: the frame's corner")
        << QMargins(6, 27, 6, 6) << int(FramePlacement::FrameAtPlaceAsked) << QPoint(272, 242);
    QTest::addRow("no frame") << QMargins() << int(FramePlacement::ClientKeptInPlace)
                              << QPoint(272, 242);
}

void TestControls::placeAskedOfTheWindowManager() {
    QFETCH(QMargins, frame);
    QFETCH(int, placement);
    QFETCH(QPoint, asked);
    const QRect outer(QPoint(272, 242), QSize(735, 573));
    QCOMPARE(placeToAsk(outer, frame, FramePlacement(placement)), asked);
}

void TestControls::windowLargerThanTheScreenKeepsItsStartInView() {
    QWidget window;
    WindowDesign design;
    design.caption = QStringLiteral("Kelvaro");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Larger than the free area by 200 across and 100 down, whatever the screen of the machine is.
    // The left edge then has to lie 200 pixels outside for the right edges to meet, and the size
    // must not be cut down to the screen.
    design.clientSize = area.size() + QSize(200, 100);
    // Placed before it is shown (the off-screen platform's own frame would
    // then move it by its borders).
    applyWindowDesign(&window, design);
    // The program lays out right to left: its start is the window's top right.
    QCOMPARE(window.geometry().topRight(), area.topRight());
    QCOMPARE(window.size(), design.clientSize);
}

// The rows show what decides: the first character that is neither blank nor tab. If it is an
// Arabic letter the title is marked; a Latin letter or a digit there, or no such character, leaves
// the title unmarked.
void TestControls::arabicTitlesStartLeftToRight_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("marked");
    QTest::addRow("Latin after blanks") << QString(64, u' ') + QStringLiteral("Kelvaro") << false;
    QTest::addRow("Arabic after blanks")
        << QString(90, u' ') + QStringLiteral("جـــــدول الـــضـــرب") << true;
    QTest::addRow("Arabic with trailing blanks")
        << QString(42, u' ') + QStringLiteral("اقرأنـــــــي") + QString(2, u' ') << true;
    QTest::addRow("Arabic after a tab") << QStringLiteral("\tتعلم") << true;
    QTest::addRow("Arabic first") << QStringLiteral("تعلم الأعداد") << true;
    QTest::addRow("digits before Arabic") << QStringLiteral("  12 تعلم") << false;
    QTest::addRow("blanks only") << QString(5, u' ') << false;
    QTest::addRow("empty") << QString() << false;
}

void TestControls::arabicTitlesStartLeftToRight() {
    // The mark expected in front is U+200E, the left-to-right mark, which is invisible. It gives
    // the title a left-to-right base direction, so leading blanks push the text in from the left
    // although its letters are Arabic.
    QFETCH(QString, caption);
    QFETCH(bool, marked);
    QWidget window;
    WindowDesign design;
    design.caption = caption;
    design.clientSize = QSize(300, 200);
    applyWindowDesign(&window, design);
    // The caption itself stays exactly as given, blanks included.
    QCOMPARE(window.windowTitle(), marked ? QChar(0x200E) + caption : caption);
}

void TestControls::designFontsAreSubstituted() {
    // Designs give points and the fonts take pixels, at 96 pixels to 72 points: 26.25 * 96 / 72 =
    // 35. In the same way 13.5 points make 18 pixels and 20.25 make 27.
    const QFont arabic = look::arabicFont(26.25);
    QCOMPARE(arabic.pixelSize(), 35);
    QVERIFY(arabic.bold());
    // QFontInfo reports the font really used, while QFont would only repeat the family asked for.
    // The check fails if the font is not available and another takes its place.
    QCOMPARE(QFontInfo(arabic).family(), QStringLiteral("Amiri"));
    QVERIFY(QFontMetrics(arabic).inFont(QChar(0x0639)));
    // The sans-serif role draws Arabic in Noto Kufi Arabic, placed exactly
    // rather than fitted to whole pixels; bold at the design's larger sizes,
    // in the regular face for the small captions.
    const QFont sans = look::sansFont(13.5);
    QCOMPARE(sans.pixelSize(), 18);
    QVERIFY(QFontInfo(sans).bold());
    QCOMPARE(sans.hintingPreference(), QFont::PreferNoHinting);
    QCOMPARE(QFontInfo(sans).family(), QStringLiteral("Noto Kufi Arabic"));
    // 11.25 points are 15 pixels and still regular, while the 18 pixels above are bold, so the
    // change of weight lies between the two.
    for (const double points : {8.25, 11.25}) {
        const QFont small = look::sansFont(points);
        QVERIFY2(!QFontInfo(small).bold(), qPrintable(QString::number(points)));
        QCOMPARE(QFontInfo(small).family(), QStringLiteral("Noto Kufi Arabic"));
    }
    QVERIFY(!QFontInfo(QApplication::font()).bold());
    QVERIFY(QFontMetrics(sans).inFont(QChar(0x0634)));
    // The design's small 8.25 points (11 pixels) are drawn at the smallest
    // size whose dots stay apart; larger sizes stay as designed.
    QCOMPARE(look::sansFont(8.25).pixelSize(), look::kSmallestSansPixels);
    QCOMPARE(QApplication::font().pixelSize(), look::kSmallestSansPixels);
    QCOMPARE(look::sansFont(20.25).pixelSize(), 27);
}

void TestControls::heldCaptionGrowsItsControl_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<QSize>("size"); // the control's own, before it holds its caption
    // Where the grown control lies: at its old left, its old right or its old middle.
    QTest::addColumn<QString>("kept");
    // AlignLeading follows the layout direction: the same value stands for the left in the first
    // row and for the right in the second.
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
    QTest::addRow("label, left to right")
        << "label" << Qt::LeftToRight << leading << QSize(10, 6) << "left";
    QTest::addRow("label, right to left")
        << "label" << Qt::RightToLeft << leading << QSize(10, 6) << "right";
    QTest::addRow("centred label")
        << "label" << Qt::RightToLeft << Qt::Alignment(Qt::AlignCenter) << QSize(10, 6) << "middle";
    QTest::addRow("check box, right to left")
        << "check" << Qt::RightToLeft << leading << QSize(10, 6) << "right";
    // 400 by 200 leaves room for the caption, so the control must come out exactly as it went in.
    QTest::addRow("large enough already")
        << "label" << Qt::RightToLeft << Qt::Alignment(Qt::AlignCenter) << QSize(400, 200)
        << "middle";
}

void TestControls::heldCaptionGrowsItsControl() {
    QFETCH(QString, kind);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(QSize, size);
    QFETCH(QString, kept);
    QWidget parent;
    const QString caption = QStringLiteral("صورة شخصية");
    QWidget *control = nullptr;
    if (kind == u"label") {
        auto *label = new QLabel(caption, &parent);
        label->setAlignment(alignment);
        control = label;
    } else {
        control = new QCheckBox(caption, &parent);
    }
    // Direction, alignment and geometry are set before holdCaption is called, since the expected
    // place after growing depends on all three.
    control->setLayoutDirection(direction);
    const QRect before(100, 100, size.width(), size.height());
    control->setGeometry(before);
    look::holdCaption(control);
    const QRect after = control->geometry();
    // Asked after the call, so that a change to the control's font or margins made by holdCaption
    // would be counted in.
    const QSize wanted = control->sizeHint();
    // As large as it asks to be, and never smaller than it was.
    QCOMPARE(after.size(), before.size().expandedTo(wanted));
    // Grown as much above as below (within a pixel).
    QVERIFY(std::abs((after.top() - before.top()) + (after.bottom() - before.bottom())) <= 1);
    if (kept == u"left")
        QCOMPARE(after.left(), before.left());
    else if (kept == u"right")
        QCOMPARE(after.right(), before.right());
    else
        QVERIFY2(std::abs((after.left() + after.right()) - (before.left() + before.right())) <= 1,
                 qPrintable(QStringLiteral("%1..%2").arg(after.left()).arg(after.right())));
}

// The good picture is loaded before the missing one on purpose: a failed load must leave the box
// empty, not showing what it held before.
void TestControls::imageBoxLoadsPictures() {
    QWidget parent;
    ImageBox box(QStringLiteral("Image1"), QRect(0, 0, 50, 40), &parent);
    QVERIFY(!box.hasPicture());
    box.setPicture(pictures::kBack);
    QVERIFY(box.hasPicture());
    box.setPicture(QStringLiteral(":/no/such/picture.svg"));
    QVERIFY(!box.hasPicture());
    box.setPicture(QStringLiteral("/nonexistent/picture.jpg"));
    QVERIFY(!box.hasPicture());
}

// One window is on show before the icon is applied and the other is made afterwards; both must
// bear it, so the call has to reach existing and future windows alike.
void TestControls::everyWindowBearsTheIcon() {
    QWidget shownBefore;
    shownBefore.show();
    look::applyWindowIcon();
    QWidget createdAfter;
    for (const QWidget *window : {&shownBefore, &createdAfter}) {
        // An icon may hand back a pixmap smaller than the one asked for, so being non-null is not
        // enough and the size is compared too.
        const QPixmap icon = window->windowIcon().pixmap(32, 32);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(32, 32));
    }
}

// Supplies main() with a QApplication, which the widgets here need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
