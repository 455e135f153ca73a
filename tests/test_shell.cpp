/*
 * Follows the program through its windows: the splash, the main menu, the screens opened from it
 * and the question asked on leaving. A modal window keeps trigger() from returning until it
 * closes, so a test first registers a callback with answerNextModal() or answerNextMessageBox()
 * and then triggers the command. The callback notes what it sees and closes the window; the checks
 * follow once trigger() has returned. The splash tests use the real clock and wait in the event
 * loop for the change they expect.
 */
#include "imagebox.h"
#include "look.h"
#include "mainmenu.h"
#include "screenwindow.h"
#include "shell.h"
#include "sound/mediaplayer.h"
#include "splash.h"
#include "startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

QAction *menuCommand(MainMenu &menu, const char *name) {
    return menu.findChild<QAction *>(QLatin1String(name));
}

// What a test saw of a screen while it was open.
struct SeenScreen {
    // Stays false when the callback did not run or met a window of another type. Tests check it
    // first, because the other fields then hold just their defaults.
    bool seen = false;
    QString name;
    QString caption;
    QSize clientSize;
    bool modal = false;
    // Serves for comparison with the menu's address and is not followed.
    QWidget *owner = nullptr;
    bool refusedClose = false;
    bool refusedEscape = false;
    bool ownerBlocked = false;
    QString backCaption;
    QRect backGeometry;
    bool hasPlayer = false;
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void splashLastsSixSecondsThenMainMenu();
    void splashRefusesClose();
    void splashOnScreenComesOnceAfterItIsDrawn();
    void splashOnScreenComesAllTheSameWhenNeverShown();
    void mainMenuLayout();
    void mainMenuRefusesClose();
    void menuCommandsOpenScreensModally_data();
    void menuCommandsOpenScreensModally();
    void reopenedScreenStartsAfresh();
    void readMeScreenClosesWithItsCloseButton();
    void readMeScreenContent();
    void exitAnsweredNoChangesNothing();
    void exitAnsweredYesEndsTheProgram();
};

void TestShell::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestShell::splashLastsSixSecondsThenMainMenu() {
    Shell shell;
    QElapsedTimer clock;
    // Started before the shell, so the measured time includes the building of the splash and
    // cannot come out too short.
    clock.start();
    shell.start();
    QVERIFY(shell.splash());
    QVERIFY(shell.splash()->isVisible());
    QVERIFY(!shell.mainMenu());
    QCOMPARE(shell.splash()->windowTitle(), QString(49, u' ') + QStringLiteral("Kelvaro"));
    QCOMPARE(shell.splash()->size(), QSize(501, 359));
    QVERIFY(!(shell.splash()->windowFlags() & Qt::WindowCloseButtonHint));
    // Its picture, held back until the window is shown, shows with it and
    // fills it: the splash's drawing is the picture's, not a bare window.
    auto *picture = shell.splash()->findChild<ImageBox *>(QStringLiteral("Image1"));
    QVERIFY(picture);
    QVERIFY(picture->isVisible());
    QVERIFY(picture->hasPicture());
    QVERIFY(picture->geometry().contains(shell.splash()->rect()));
    const QImage drawn = shell.splash()->grab().toImage();
    // The same point, near the middle of the 501 by 359 window, is taken from the whole splash and
    // from the picture alone. Equal colours mean that nothing covers the picture there.
    QCOMPARE(drawn.pixelColor(250, 180), picture->grab().toImage().pixelColor(250, 180));
    // Rules out that both drawings show nothing but the bare window, which would also make them
    // equal.
    QVERIFY(drawn.pixelColor(250, 180) != shell.splash()->palette().color(QPalette::Window));

    // A click on the splash picture changes nothing.
    QTest::mouseClick(shell.splash(), Qt::LeftButton, {}, QPoint(250, 180));
    // A generous limit, so that a slow change is still measured; the strict one follows, which
    // allows 600 ms beyond the interval.
    QTRY_VERIFY_WITH_TIMEOUT(shell.mainMenu() && shell.mainMenu()->isVisible(),
                             startup::kSplashIntervalMs + 3000);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= startup::kSplashIntervalMs && elapsed < startup::kSplashIntervalMs + 600,
             qPrintable(QString::number(elapsed)));
    // The splash may be deleted a little later than the menu appears, so this waits for the
    // pointer to become null.
    QTRY_VERIFY(!shell.splash()); // unloaded, not merely hidden
}

void TestShell::splashRefusesClose() {
    bool shown = false;
    // Built without a Shell, so the callback just records the call that would otherwise bring up
    // the main menu.
    Splash splash([&] { shown = true; });
    splash.show();
    // close() returns false when the window turns the close event down.
    QVERIFY(!splash.close());
    QVERIFY(splash.isVisible());
    // Ends the splash without waiting for its timer. The callback runs inside this call, as the
    // next line expects.
    splash.endSplash();
    QVERIFY(shown);
    QVERIFY(!splash.isVisible());
    // With the timer still running, its tick would come after the splash has already ended.
    QVERIFY(!splash.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
}

// The work the program puts off until the splash is on the screen (the sound
// output among it) waits for the splash's first exposure, and happens once.
void TestShell::splashOnScreenComesOnceAfterItIsDrawn() {
    Shell shell;
    QSignalSpy onScreen(&shell, &Shell::splashOnScreen);
    bool exposedThen = false;
    // The state is noted while the signal is being sent; asked for later, the window might have
    // been exposed in the meantime. The native window can still be missing, hence the test of
    // windowHandle() before its use.
    connect(&shell, &Shell::splashOnScreen, this, [&] {
        exposedThen = shell.splash() && shell.splash()->windowHandle() &&
                      shell.splash()->windowHandle()->isExposed();
    });
    QElapsedTimer clock;
    clock.start();
    shell.start();
    QVERIFY(onScreen.isEmpty()); // not from inside start()
    QTRY_COMPARE_WITH_TIMEOUT(onScreen.count(), 1, kSplashOnScreenLatestMs + 2000);
    QVERIFY(exposedThen);
    // Below the latest moment, so the signal came from the exposure and not from the time limit
    // that stands in for it.
    QVERIFY2(clock.elapsed() < kSplashOnScreenLatestMs,
             qPrintable(QString::number(clock.elapsed())));
    // Lets the time limit pass as well, which must not send the signal a second time.
    QTest::qWait(kSplashOnScreenLatestMs + 200); // past the latest moment
    QCOMPARE(onScreen.count(), 1);
    // The splash is still up, so the count covers a stretch in which the main menu has not yet
    // taken over.
    QVERIFY(!shell.mainMenu());
}

// A splash that the window system never shows cannot hold the sound back for
// good: the signal comes at the latest moment instead.
void TestShell::splashOnScreenComesAllTheSameWhenNeverShown() {
    // Takes every exposure away before any window sees it.
    struct NoExposures : QObject {
        bool eventFilter(QObject *, QEvent *event) override {
            // True means that the event is dealt with, so the window does not receive it. Other
            // events pass.
            return event->type() == QEvent::Expose;
        }
    } noExposures;
    // A filter on the application sees the events of all its objects, the splash's window
    // included. It has to be in place before start(), or the first exposure could slip through.
    qApp->installEventFilter(&noExposures);
    Shell shell;
    QSignalSpy onScreen(&shell, &Shell::splashOnScreen);
    QElapsedTimer clock;
    clock.start();
    shell.start();
    QTRY_COMPARE_WITH_TIMEOUT(onScreen.count(), 1, kSplashOnScreenLatestMs + 2000);
    qApp->removeEventFilter(&noExposures);
    // The 50 ms allow for a timer that fires slightly early.
    QVERIFY2(clock.elapsed() >= kSplashOnScreenLatestMs - 50,
             qPrintable(QString::number(clock.elapsed())));
    // The filter is gone, so exposures can reach the window again. One that comes now must not add
    // a second signal.
    QTest::qWait(300);
    QCOMPARE(onScreen.count(), 1);
}

void TestShell::mainMenuLayout() {
    MainMenu menu;
    menu.showMainMenu();
    QCOMPARE(menu.windowTitle(), QString(64, u' ') + QStringLiteral("Kelvaro"));
    // The size of the central widget is compared, because the window's own height also includes
    // the menu bar.
    QCOMPARE(menu.centralWidget()->size(), QSize(723, 506));
    QCOMPARE(menu.palette().color(QPalette::Window), look::kWindowColour);
    // The result is zero just when none of the four flags is set.
    QVERIFY(!(menu.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
    auto *background = menu.findChild<QWidget *>(QStringLiteral("Image1"));
    QVERIFY(background);
    QCOMPARE(background->geometry(), QRect(0, 0, 721, 505));

    const QList<QAction *> actions = menu.menuBar()->actions();
    // Names and captions go together by position, in the order of the menu. The other tests find
    // the commands by these names.
    const QStringList names{"arkam", "tarh", "tarb", "aktbar", "redme", "end"};
    const QStringList captions{QStringLiteral("تعلم الأعداد"), QStringLiteral("الجمع والطرح"),
                               QStringLiteral("جدول الضرب"),   QStringLiteral("اختبار جدول الضرب"),
                               QStringLiteral("اقرأني"),       QStringLiteral("خـــــروج")};
    // Has to come before the loop, which uses the index of an action for both lists.
    QCOMPARE(actions.size(), names.size());
    // The largest int, so that the first command passes the comparison wherever it stands.
    int previousLeft = std::numeric_limits<int>::max();
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->objectName(), names[i]);
        QCOMPARE(actions[i]->text(), captions[i]);
        // A command has no submenu, so triggering it leads straight to its screen.
        QVERIFY(!actions[i]->menu());
        // Right to left: each command stands to the left of the one before.
        const QRect place = menu.menuBar()->actionGeometry(actions[i]);
        QVERIFY2(place.left() < previousLeft, qPrintable(names[i]));
        previousLeft = place.left();
    }
    QVERIFY(menu.menuBar()->actionGeometry(actions.first()).right() > menu.width() - 40);
}

void TestShell::mainMenuRefusesClose() {
    MainMenu menu;
    menu.showMainMenu();
    QVERIFY(!menu.close());
    QVERIFY(menu.isVisible());
}

void TestShell::menuCommandsOpenScreensModally_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("backButton");
    QTest::addColumn<QString>("backCaption");
    QTest::addColumn<QRect>("backGeometry");

    const QString back8 = QStringLiteral("رجــــــــوع");
    QTest::addRow("counting") << "arkam"
                              << "Form5" << QString(81, u' ') + QStringLiteral("تعلم الأعداد")
                              << QSize(800, 618) << "Command4" << back8 << QRect(40, 528, 105, 57);
    QTest::addRow("arithmetic") << "tarh"
                                << "Form4"
                                << QString(89, u' ') +
                                       QStringLiteral("الـــجــمـــع والــــطــــرح")
                                << QSize(831, 592) << "Command1" << QStringLiteral("رجـــــوع")
                                << QRect(544, 504, 113, 57);
    // The table screen's 735-twip back button grows inside its panel to hold
    // the caption under its picture.
    QTest::addRow("multiplication")
        << "tarb"
        << "Form3" << QString(90, u' ') + QStringLiteral("جـــــدول الـــضـــرب") << QSize(829, 646)
        << "Command3" << back8 << QRect(632, 579, 89, 59);
    // These are the design measures of the quiz screen at 15 twips to the pixel: its back button
    // at 8640, 8040 with 1575 by 855 twips comes to 576, 536, 105 and 57.
    QTest::addRow("test") << "aktbar"
                          << "Form7" << QString(69, u' ') + QStringLiteral("اختبار على جدول الضرب")
                          << QSize(829, 616) << "Command3" << back8 << QRect(576, 536, 105, 57);
}

void TestShell::menuCommandsOpenScreensModally() {
    QFETCH(QString, command);
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, backButton);
    QFETCH(QString, backCaption);
    QFETCH(QRect, backGeometry);

    MainMenu menu;
    menu.showMainMenu();
    SeenScreen seen;
    // Registered before trigger(), which does not return while the screen is open. The callback
    // has to close the screen itself.
    answerNextModal([&](QWidget *modal) {
        auto *window = qobject_cast<ScreenWindow *>(modal);
        if (!window)
            return;
        seen.seen = true;
        seen.name = window->objectName();
        seen.caption = window->windowTitle();
        seen.clientSize = window->size();
        seen.modal = window->isModal();
        seen.owner = window->parentWidget();
        // While this window is the active modal one, Qt keeps input from the menu that owns it.
        seen.ownerBlocked = QApplication::activeModalWidget() == window && window->isVisible();
        seen.hasPlayer = window->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
        // close() is tried first and the visibility read afterwards, so both its answer and its
        // effect count.
        seen.refusedClose = !window->close() && window->isVisible();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A dialog in Qt closes on Escape by default, so the screen must turn the key down itself.
        QApplication::sendEvent(window, &escape);
        seen.refusedEscape = window->isVisible();
        auto *button = window->findChild<QToolButton *>(backButton);
        if (!button)
            return;
        seen.backCaption = button->text();
        seen.backGeometry = button->geometry();
        // The screen has refused both other ways out, so trigger() can return just through this
        // click.
        QTest::mouseClick(button, Qt::LeftButton);
    });
    menuCommand(menu, qPrintable(command))->trigger();

    // Comes first: without it a screen that did not open would show up as a wrong name.
    QVERIFY(seen.seen);
    QCOMPARE(seen.name, screen);
    // Every screen's caption is Arabic: its title starts with a left-to-right mark.
    QCOMPARE(seen.caption, QChar(0x200E) + caption);
    QCOMPARE(seen.clientSize, clientSize);
    QVERIFY(seen.modal);
    QCOMPARE(seen.owner, &menu);
    QVERIFY(seen.ownerBlocked);
    QVERIFY(seen.hasPlayer);
    QVERIFY(seen.refusedClose);
    QVERIFY(seen.refusedEscape);
    QCOMPARE(seen.backCaption, backCaption);
    QCOMPARE(seen.backGeometry, backGeometry);
    // Back unloads the screen and shows the menu again.
    QVERIFY(!menu.findChild<ScreenWindow *>());
    QVERIFY(menu.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestShell::reopenedScreenStartsAfresh() {
    MainMenu menu;
    menu.showMainMenu();
    QString captionAtSecondOpening;
    answerNextModal([&](QWidget *modal) {
        auto *button = modal->findChild<QToolButton *>(QStringLiteral("Command3"));
        // Leaves a mark on the first screen. If the second opening showed the same object again,
        // the changed text would still be there.
        button->setText(QStringLiteral("changed"));
        button->click();
    });
    menuCommand(menu, "tarb")->trigger();
    answerNextModal([&](QWidget *modal) {
        auto *button = modal->findChild<QToolButton *>(QStringLiteral("Command3"));
        captionAtSecondOpening = button->text();
        button->click();
    });
    menuCommand(menu, "tarb")->trigger();
    // The caption is the designed one again, so the command builds a new screen at each opening.
    QCOMPARE(captionAtSecondOpening, QStringLiteral("رجــــــــوع"));
}

void TestShell::readMeScreenClosesWithItsCloseButton() {
    MainMenu menu;
    menu.showMainMenu();
    SeenScreen seen;
    answerNextModal([&](QWidget *modal) {
        seen.seen = true;
        seen.name = modal->objectName();
        seen.caption = modal->windowTitle();
        seen.clientSize = modal->size();
        seen.owner = modal->parentWidget();
        const Qt::WindowFlags flags = modal->windowFlags();
        // This window may be closed by its title bar, unlike the screens above, which have a back
        // button instead.
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(modal->findChildren<QToolButton *>().isEmpty()); // no back button
        // The same call that the other screens refuse ends this one and lets trigger() return.
        modal->close();
    });
    menuCommand(menu, "redme")->trigger();
    QVERIFY(seen.seen);
    QCOMPARE(seen.name, QStringLiteral("Form6"));
    QCOMPARE(seen.caption, QChar(0x200E) + QString(42, u' ') + QStringLiteral("اقرأنـــــــي") +
                               QString(2, u' '));
    QCOMPARE(seen.clientSize, QSize(529, 443));
    QCOMPARE(seen.owner, &menu);
    QVERIFY(!menu.findChild<ScreenWindow *>());
}

void TestShell::readMeScreenContent() {
    MainMenu menu;
    struct Expected {
        int index;
        QRect geometry;
        QString text;
    };
    // Listed from top to bottom as they stand in the window, not by index. Label1(3) has no text
    // but must exist in its place.
    const QList<Expected> expected{
        {1, QRect(0, 88, 529, 33), QStringLiteral("تعليمات")},
        {0, QRect(0, 128, 521, 65),
         QStringLiteral("الحمد لله رب العالمين والصلاة والسلام على أشرف الأنبياء والمرسلين نبينا "
                        "محمد وعلى آله وصحبه أجمعين ...؛")},
        {2, QRect(0, 192, 521, 65),
         QStringLiteral("يسرني أن أقدم لكم هذا البرنامج وكلي أمل أن ينال على استحسانكم وأن يحقق "
                        "الهدف المنشود من وراء تصميمه ")},
        {3, QRect(0, 264, 521, 65), QString()},
        {7, QRect(32, 336, 145, 33), QStringLiteral("مع تحيات")},
    };
    // The callback fills these while the window is open. They are compared after it has closed,
    // when its labels no longer exist, so texts and geometry are copied out and the pointers in
    // credits are used inside the callback.
    QList<QLabel *> credits;
    bool banner = false;
    QList<Expected> seen;
    bool noFourOrFive = false;
    bool creditsWritten = true;
    QStringList cutOff;
    answerNextModal([&](QWidget *modal) {
        auto *image = modal->findChild<QWidget *>(QStringLiteral("Image1"));
        banner = image && image->geometry() == QRect(0, 0, 529, 81);
        for (const Expected &e : expected) {
            auto *label = modal->findChild<QLabel *>(QStringLiteral("Label1(%1)").arg(e.index));
            // A missing label is left out, which makes the list shorter and fails the size check
            // before the lists are compared by index.
            if (label)
                seen.append({e.index, label->geometry(), label->text()});
        }
        // The wording of these three is not compared; they must just hold more than three
        // characters and wrap.
        for (const int index : {8, 9, 6})
            credits << modal->findChild<QLabel *>(QStringLiteral("Label1(%1)").arg(index));
        noFourOrFive = !modal->findChild<QLabel *>(QStringLiteral("Label1(4)")) &&
                       !modal->findChild<QLabel *>(QStringLiteral("Label1(5)"));
        // One failure keeps the result false for the rest. The pointer is tested before its text
        // is read, so a missing label counts as not written.
        for (QLabel *credit : credits)
            creditsWritten =
                creditsWritten && credit && credit->text().size() > 3 && credit->wordWrap();
        // Every label holds its text whole, descenders included, and leaves
        // the window's colour to show through, so that no label hides the
        // bottom of the line above it.
        for (const QLabel *label : modal->findChildren<QLabel *>()) {
            // heightForWidth() gives the height the text needs at the label's present width; a
            // label lower than that would cut it off. The names of such labels are collected, so a
            // failure tells which ones they are.
            if (label->heightForWidth(label->width()) > label->height() ||
                label->autoFillBackground())
                cutOff << label->objectName();
        }
        modal->close();
    });
    menuCommand(menu, "redme")->trigger();
    QVERIFY(banner);
    QVERIFY(noFourOrFive);
    QVERIFY(creditsWritten);
    QCOMPARE(cutOff, QStringList());
    // Equal sizes make the indexing in the loop below valid.
    QCOMPARE(seen.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Placed as designed; a label may be taller than designed to hold its text.
        QCOMPARE(seen[i].geometry.topLeft(), expected[i].geometry.topLeft());
        QCOMPARE(seen[i].geometry.width(), expected[i].geometry.width());
        QVERIFY(seen[i].geometry.height() >= expected[i].geometry.height());
        QCOMPARE(seen[i].text, expected[i].text);
    }
}

void TestShell::exitAnsweredNoChangesNothing() {
    MainMenu menu;
    menu.showMainMenu();
    QSignalSpy ended(&menu, &MainMenu::programEnded);
    // Returns a record that is filled when the box appears, so it is empty until trigger() has
    // run.
    auto seen = answerNextMessageBox(QMessageBox::No);
    menuCommand(menu, "end")->trigger();
    QVERIFY(seen->seen);
    QCOMPARE(seen->text, QStringLiteral("هل أنت متأكد أنك تريد الخروج من البرنامج ؟"));
    QCOMPARE(seen->title, QStringLiteral("Kelvaro"));
    QCOMPARE(seen->icon, QMessageBox::Question);
    QCOMPARE(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes is the default button, so pressing Enter in the box ends the program.
    QCOMPARE(seen->defaultButton, QMessageBox::Yes);
    QVERIFY(seen->textAlignment & Qt::AlignRight);
    // No ending is announced, and the menu stays as it was.
    QCOMPARE(ended.count(), 0);
    QVERIFY(menu.isVisible());
    QCOMPARE(menu.centralWidget()->size(), QSize(723, 506));
}

void TestShell::exitAnsweredYesEndsTheProgram() {
    Shell shell;
    shell.start();
    // Cuts the splash short instead of waiting for its timer; the main menu exists as soon as this
    // returns.
    shell.splash()->endSplash();
    QVERIFY(shell.mainMenu());
    // Listens to the shell, where the test before listened to the menu. The answer is given in the
    // menu, so this also shows that the shell passes the ending on, and does so once.
    QSignalSpy ended(&shell, &Shell::programEnded);
    auto seen = answerNextMessageBox(QMessageBox::Yes);
    menuCommand(*shell.mainMenu(), "end")->trigger();
    QVERIFY(seen->seen);
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
