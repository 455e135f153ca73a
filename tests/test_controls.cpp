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
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captionRaisesChangeOnlyOnRealChange();
    void captionChangeNestsInsideTheSetter();
    void controlArrayKeepsDesignIndices();
    void switchingOnARunningTimerLeavesItsPhase();
    void switchingTimersOnAndOff();
    void twipsToPixels_data();
    void twipsToPixels();
    void messageBoxShowsWhatItIsGiven();
    void messageBoxTitleDefaultsToProgram();
    void windowDesignSetsBorderAndButtons_data();
    void windowDesignSetsBorderAndButtons();
    void designFontsAreSubstituted();
    void imageBoxLoadsPictures();
    void everyWindowBearsTheIcon();
};

void TestControls::initTestCase() {
    look::applyApplicationLook(*qApp);
}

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

    seen.clear();
    label.setCaption(QStringLiteral("18"));
    QCOMPARE(seen, QStringList{QStringLiteral("18")});
    QCOMPARE(label.caption(), QStringLiteral("18"));
}

void TestControls::controlArrayKeepsDesignIndices() {
    QWidget parent;
    ControlArray<QWidget> array;
    for (const int index : {109, 50, 0, 101})
        array.insert(index, new QWidget(&parent));
    QCOMPARE(array.size(), std::size_t(4));
    QCOMPARE(array.indices(), (std::vector<int>{0, 50, 101, 109}));
    QVERIFY(array.contains(50));
    QVERIFY(!array.contains(51));
    QCOMPARE(controlName(QStringLiteral("Label2"), 50), QStringLiteral("Label2(50)"));
}

void TestControls::switchingOnARunningTimerLeavesItsPhase() {
    SwitchTimer timer(QStringLiteral("Timer3"), 300, false, nullptr);
    QElapsedTimer clock;
    qint64 firedAt = -1;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (firedAt < 0)
            firedAt = clock.elapsed();
    });
    clock.start();
    timer.setEnabled(true);
    QTest::qWait(200);
    timer.setEnabled(true); // already on: must not restart the 300 ms period
    QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 2000);
    // Restarted, the first tick would come at 500 ms.
    QVERIFY2(firedAt < 450, qPrintable(QString::number(firedAt)));
    QVERIFY(firedAt >= 290);
}

void TestControls::switchingTimersOnAndOff() {
    QObject owner;
    SwitchTimer *on = new SwitchTimer(QStringLiteral("Timer1"), 6000, true, &owner);
    SwitchTimer *off = new SwitchTimer(QStringLiteral("Timer4"), 100, false, &owner);
    QCOMPARE(on->objectName(), QStringLiteral("Timer1"));
    QVERIFY(on->isEnabled());
    QVERIFY(!off->isEnabled());
    QCOMPARE(on->timerType(), Qt::PreciseTimer);
    off->setEnabled(true);
    QVERIFY(off->isEnabled());
    off->setEnabled(false);
    off->setEnabled(false);
    QVERIFY(!off->isEnabled());
    QSignalSpy ticks(off, &QTimer::timeout);
    QTest::qWait(250);
    QCOMPARE(ticks.count(), 0);
}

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
    QCOMPARE(::twips(twips), pixels);
}

void TestControls::messageBoxShowsWhatItIsGiven() {
    QWidget owner;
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
    QVERIFY(seen->textAlignment & Qt::AlignRight);
    QVERIFY(seen->textAlignment & Qt::AlignAbsolute);
}

void TestControls::messageBoxTitleDefaultsToProgram() {
    auto seen = answerNextMessageBox(QMessageBox::Ok);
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
    QCOMPARE(window.minimumSize(), QSize(300, 200));
    QCOMPARE(window.maximumSize() == QSize(300, 200), !sizable);
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), controlBox);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimize);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), look::kWindowColour);
}

void TestControls::designFontsAreSubstituted() {
    const QFont arabic = look::arabicFont(26.25);
    QCOMPARE(arabic.pixelSize(), 35);
    QVERIFY(arabic.bold());
    QCOMPARE(QFontInfo(arabic).family(), QStringLiteral("Amiri"));
    QCOMPARE(QFontInfo(look::sansFont(13.5)).family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(QFontMetrics(arabic).inFont(QChar(0x0639)));
}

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

void TestControls::everyWindowBearsTheIcon() {
    QWidget shownBefore;
    shownBefore.show();
    look::applyWindowIcon();
    QWidget createdAfter;
    for (const QWidget *window : {&shownBefore, &createdAfter}) {
        const QPixmap icon = window->windowIcon().pixmap(32, 32);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(32, 32));
    }
}

QTEST_MAIN(TestControls)
#include "test_controls.moc"
