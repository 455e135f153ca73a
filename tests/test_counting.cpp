/*
 * Tests the counting screen from outside, by finding its controls by object name, filling the
 * boxes, pressing start and stepping the count by hand instead of waiting for its timer. The
 * helper struct ties a fresh screen to an object that answers message boxes and file dialogs,
 * since both block until they are closed. The fields of the count are shared by all screens and
 * outlive each of them, while captions, options and pictures belong to one screen. Pictures are
 * read on the global thread pool and handed to the screen's thread afterwards, so those tests wait
 * for the pool, for events or for both. Number words, picture endings and file size texts are also
 * tested directly, without a screen.
 */
#include "captionlabel.h"
#include "commondialog.h"
#include "countingscreen.h"
#include "countstate.h"
#include "imagebox.h"
#include "look.h"
#include "modalanswers.h"
#include "numberwords.h"
#include "numeric.h"
#include "picturefiles.h"
#include "sound/mediaplayer.h"
#include "switchtimer.h"
#include "testprobes.h"
#include "testsupport.h"
#include "twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

// A fresh counting screen and the controls the tests read.
struct Screen {
    // The window is built without a parent and is not shown. Captions, timers and the hidden state
    // of the cells can be read all the same; tests that need focus, painting or real clicks show
    // it themselves.
    Screen() : form(std::make_unique<CountingScreen>(nullptr)) {}

    // Looks a control up by type and object name together. A name that is not found ends the whole
    // run with that name in the message, so callers may use the pointer without a check.
    template <typename T> T *get(const QString &name) const {
        T *control = form->findChild<T *>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    QLineEdit *text(int n) const { return get<QLineEdit>(QStringLiteral("Text%1").arg(n)); }
    CaptionLabel *label(int n) const { return get<CaptionLabel>(QStringLiteral("Label%1").arg(n)); }
    SwitchTimer *timer(int n) const { return get<SwitchTimer>(QStringLiteral("Timer%1").arg(n)); }
    ImageBox *image(int n) const { return get<ImageBox>(QStringLiteral("Image%1").arg(n)); }
    // The cells bear an index in their name, Image1(0) to Image1(49), so they cannot be confused
    // with the single pictures that image() finds.
    ImageBox *cell(int i) const { return get<ImageBox>(QStringLiteral("Image1(%1)").arg(i)); }
    QRadioButton *option(int n) const {
        return get<QRadioButton>(QStringLiteral("Option%1").arg(n));
    }
    QCheckBox *soundSwitch() const { return get<QCheckBox>(QStringLiteral("Check1")); }
    MediaPlayer *player() const { return get<MediaPlayer>(QStringLiteral("MediaPlayer1")); }

    // The cells shown, as the count of them from Image1(0) on; -1 when the
    // visible cells are not such a run.
    int visibleCells() const {
        // isHidden() is asked rather than isVisible(), because a child of a window not yet shown
        // is never visible, while hidden tells only what was set on the cell itself.
        int shown = 0;
        while (shown < 50 && !cell(shown)->isHidden())
            ++shown;
        // Looks for cells shown beyond the run. With cells 0, 1 and 3 shown the run ends at 2,
        // cell 3 is then found and the answer is -1, which no expected count matches.
        for (int i = shown; i < 50; ++i)
            if (!cell(i)->isHidden())
                return -1;
        return shown;
    }

    // Each setText goes through the same limit check as typing, so a value above 50 would raise a
    // message box here already, before start is pressed.
    void setBoxes(const QString &start, const QString &end) const {
        text(1)->setText(start);
        text(2)->setText(end);
    }

    // Presses start and returns the message box it showed, if any.
    SeenMessageBox pressStart() {
        // Calls the start action directly. It comes back only once a message it shows has been
        // answered, so the box is already recorded when the call returns.
        return lastBoxOf([this] { form->startCounting(); });
    }

    // Runs the action, answering the message box it may show, and returns it.
    template <typename Action> SeenMessageBox lastBoxOf(Action action) {
        // Compares the number of recorded boxes before and after, since the list keeps those of
        // earlier actions too. Without a new one a fresh SeenMessageBox is returned, whose seen
        // field is false; with several, the last.
        const qsizetype before = answers.boxes.size();
        action();
        return answers.boxes.size() > before ? answers.boxes.constLast() : SeenMessageBox();
    }

    // Steps the count until it stops (at most `limit` steps) and returns the
    // numerals shown.
    QStringList run(int limit = 20) const {
        // Stands in for the step timer, which would take two seconds for each number. The loop
        // processes no events itself, so the timer's own ticks do not mix with the steps. The
        // number that ends the count is included, because the timer is looked at before a step and
        // the caption read after it.
        QStringList shown;
        for (int i = 0; i < limit && timer(1)->isEnabled(); ++i) {
            form->showNextNumber();
            shown << label(1)->caption();
        }
        return shown;
    }

    // Members are destroyed in reverse order, so answers goes first and the screen after it. A
    // test may also reset form early to see what happens when the screen has gone.
    std::unique_ptr<CountingScreen> form;
    ModalAnswers answers;
};

// The literals are read as UTF-8, which the Arabic words need.
QStringList strings(std::initializer_list<const char *> texts) {
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Types the text into the box key by key, as a keyboard would, Arabic digits
// included.
void typeInto(QWidget *box, const QString &text) {
    // The events carry the text and a key code of 0, so characters without a key of their own can
    // be typed as well. They are sent directly and handled before the next one is made. A refusal
    // empties the box in the middle of the typing, and further characters would then start a new
    // text; the refused rows of boxLimit are refused at their last character.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// The file is closed when the function ends, so its bytes are on disk before a dialog or a loader
// looks for them. A failed QVERIFY leaves this function alone, with the failure recorded for the
// running test.
void putFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A photo that takes the loader a while, made once for the tests that need
// a picture still loading.
const QByteArray &slowPhoto() {
    // Built at the first call and kept, so a run of tests that do not need it is spared the work.
    // Callers who want to change it take a copy, as slowDamagedPhoto does.
    static const QByteArray photo = slowJpegFile();
    return photo;
}

// The slow photo with its last scan naming a Huffman table that the file
// never gives: refused as damaged, but only once every scan before it has
// been decoded.
QByteArray slowDamagedPhoto() {
    // A copy: QByteArray detaches at the first write, so the shared photo stays whole for the
    // other tests.
    QByteArray photo = slowPhoto();
    // FF DA is the JPEG marker that opens a scan, and the last one is wanted. Counted from the
    // marker, bytes 0 and 1 are the marker, 2 and 3 the length, 4 the number of components, 5 the
    // first component and 6 its tables. The high half of byte 6 is kept and the low half becomes
    // 3: 0x11 would turn into 0x13.
    const qsizetype scan = photo.lastIndexOf(QByteArray("\xff\xda", 2));
    // After the marker: the length, the number of components, the first
    // component and then its two table numbers.
    photo[scan + 6] = char((photo[scan + 6] & 0xf0) | 0x03);
    return photo;
}

// Waits until every picture read started so far has ended, and then for the
// screen's thread to take in what they sent.
void waitForReadsToEnd() {
    // Two steps, in this order. Waiting for the pool blocks this thread, so what the readers sent
    // is still queued when it returns; the rounds of event handling after it, about 100 ms
    // together, then deliver it, including events that are posted by handling others.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

} // namespace

// Each test makes its own screen, but CountingScreen::state() is one object for the whole program.
// A test must not expect it to be zero at its start; startBranches therefore takes a copy and
// compares with that.
class TestCounting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void boxLimit_data();
    void boxLimit();
    void startBranches_data();
    void startBranches();
    void countGoesOnBeneathAMessage();
    void stepsAndStop_data();
    void stepsAndStop();
    void stopHasNoResume();
    void countFieldsOutliveTheWindow();
    void timerPeriods_data();
    void timerPeriods();

    void wordTable();
    void words_data();
    void words();
    void wordsFromMinus100To200();
    void cellsAndVoicePerNumber_data();
    void cellsAndVoicePerNumber();
    void sameFirstNumberIsPresentedAgain();
    void zeroEmptiesTheWordsAndEmptyNumeralDoesNothing();
    void gridPlaces_data();
    void gridPlaces();

    void soundSwitchCaptionAndGate();
    void pictureTimerSharesOnePicture();
    void unchangedPictureTickRepaintsNothing();
    void pictureEndings_data();
    void pictureEndings();
    void pictureDialog();
    void enterInABoxOpensNoDialog();
    void personalPictureChoice();
    void dialogOpensAmongThePictures_data();
    void dialogOpensAmongThePictures();
    void dialogIsArabicAndReadsRightToLeft();
    void fileSizesInArabic_data();
    void fileSizesInArabic();
    void countGoesOnWhileAPictureLoads();
    void newChoiceReplacesAPictureStillLoading_data();
    void newChoiceReplacesAPictureStillLoading();
    void pictureReadWhileTheDialogIsOpenWaitsForIt();
    void nothingArrivesAfterTheScreenIsGone_data();
    void nothingArrivesAfterTheScreenIsGone();
    void captionsFit();
    void pictureChoiceShowsWhole();
};

// Done once, before a screen is built, so that the texts measured in captionsFit and the dialog's
// layout are those of the program's own look.
void TestCounting::initTestCase() {
    look::applyApplicationLook(*qApp);
}

// The limit applies to the number that the text reads as, not to its length or its characters.
// More than 50 is refused, and the two boxes have messages of their own.
void TestCounting::boxLimit_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("left");    // the box's text afterwards

    const QString start = CountingScreen::kWrongValue;
    const QString end = CountingScreen::kWrongValueOfEnd;
    QTest::addRow("50 is allowed") << 1 << "50" << QString() << "50";
    QTest::addRow("51 refused at its second digit") << 1 << "51" << start << "";
    QTest::addRow("end box's message has no trailing blank") << 2 << "51" << end << "";
    QTest::addRow("50.5") << 1 << "50.5" << start << "";
    // Blanks inside the text are skipped when it is read, so "5 1" is 51. Likewise "1e2" is 100 in
    // the next row, and "9e9" is harmless until its last digit makes it nine thousand million.
    QTest::addRow("blank between digits") << 2 << "5 1" << end << "";
    QTest::addRow("exponent") << 1 << "1e2" << start << "";
    QTest::addRow("no lower limit") << 1 << "-1000" << QString() << "-1000";
    QTest::addRow("letters read as 0") << 2 << "abc" << QString() << "abc";
    // Reading stops at the first character that does not belong to a number: "7x" is 7 and "abc"
    // is 0. Both are within the limit, and the text itself is left as it was typed.
    QTest::addRow("digit then letter") << 1 << "7x" << QString() << "7x";
    QTest::addRow("arabic-indic 51") << 1 << QString::fromUtf16(u"٥١") << start << "";
    QTest::addRow("arabic-indic 45")
        << 2 << QString::fromUtf16(u"٤٥") << QString() << QString::fromUtf16(u"٤٥");
    // Persian digits have code points other than the Arabic-Indic ones, so both kinds need a row.
    QTest::addRow("persian 99") << 2 << QString::fromUtf16(u"۹۹") << end << "";
    QTest::addRow("exponent typed last") << 1 << "9e9" << start << "";
}

void TestCounting::boxLimit() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, left);
    Screen screen;
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    screen.text(box)->setFocus();
    // The typing runs inside lastBoxOf, so a box raised by one of the keys is answered and caught.
    // The count checked next must be exactly one: emptying the box after a refusal changes its
    // text again, and that change must raise no second message.
    const SeenMessageBox seen = screen.lastBoxOf([&] { typeInto(screen.text(box), typed); });
    QCOMPARE(screen.answers.boxes.size(), message.isEmpty() ? 0 : 1);
    if (seen.seen) {
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, CountingScreen::kErrorTitle);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(screen.text(box)->text(), left);

    // Pasting (the program setting the text) is checked alike.
    const SeenMessageBox pasted = screen.lastBoxOf([&] { screen.text(box)->setText(typed); });
    // After a refused row the box is empty, so setting the text is a change and is checked as a
    // whole, in one go. After an accepted row the box holds the same text already, and again no
    // message may appear.
    QCOMPARE(pasted.seen, !message.isEmpty());
    QCOMPARE(screen.text(box)->text(), left);
}

// One row for each way the start button can go: an empty box, a start above the end, or a count
// that begins, each with or without a count already running. The start box is looked at first, so
// with both empty it is the start that is asked for.
void TestCounting::startBranches_data() {
    QTest::addColumn<bool>("running"); // a count from 1 to 9 runs at the press
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("boxesAfter"); // "kept" or "emptied"
    QTest::addColumn<QString>("numeralAfter");

    QTest::addRow("both empty") << false << ""
                                << "" << CountingScreen::kEnterStart << false << "kept"
                                << "";
    QTest::addRow("end empty") << false << "3"
                               << "" << CountingScreen::kEnterEnd << false << "kept"
                               << "";
    QTest::addRow("start empty, end given") << false << ""
                                            << "4" << CountingScreen::kEnterStart << false << "kept"
                                            << "";
    // Only a text without characters counts as empty. A single blank reads as 0, so the count from
    // 0 to 4 begins.
    QTest::addRow("a blank is not empty") << false << " "
                                          << "4" << QString() << true << "kept"
                                          << "";
    // As texts "9" would come after "10" and the start would be refused.
    QTest::addRow("compared as numbers") << false << "9"
                                         << "10" << QString() << true << "kept"
                                         << "";
    QTest::addRow("equal") << false << "5"
                           << "5" << QString() << true << "kept"
                           << "";
    QTest::addRow("start above end") << false << "7"
                                     << "3" << CountingScreen::kWrongValue << false << "emptied"
                                     << "";
    // The refusal empties both boxes but leaves the running count alone: its timer stays on and
    // its numeral stays. The expected numeral is " 1" because a number that is not negative has a
    // blank where the minus sign would stand.
    QTest::addRow("start above end during a count")
        << true << "7"
        << "3" << CountingScreen::kWrongValue << true << "emptied"
        << " 1";
    // Unlike a start above the end, an empty box ends a running count and empties the numeral,
    // while the boxes keep their texts.
    QTest::addRow("empty start stops a count")
        << true << ""
        << "3" << CountingScreen::kEnterStart << false << "kept"
        << "";
    QTest::addRow("empty end stops a count") << true << "2"
                                             << "" << CountingScreen::kEnterEnd << false << "kept"
                                             << "";
    // 1e400 is beyond the range of a double, which ends near 1.8e308, so the text reads as minus
    // infinity. It is below every end, yet must be refused: adding 1 to it never gets any nearer
    // to the end.
    QTest::addRow("start minus infinity")
        << false << "-1e400"
        << "5" << CountingScreen::kWrongValue << false << "emptied"
        << "";
    QTest::addRow("end minus infinity")
        << false << "-3"
        << "-1e400" << CountingScreen::kWrongValue << false << "emptied"
        << "";
    QTest::addRow("arabic digits") << false << QString::fromUtf16(u"٣") << QString::fromUtf16(u"٥")
                                   << QString() << true << "kept"
                                   << "";
}

// Brings the screen into the state the row asks for, presses start once and then looks at
// everything the press may touch: message, timers, cells, numeral, words, boxes and the shared
// count.
void TestCounting::startBranches() {
    QFETCH(bool, running);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(bool, counts);
    QFETCH(QString, boxesAfter);
    QFETCH(QString, numeralAfter);
    Screen screen;
    // A reference, so later reads see the count as it is then. The copy named before is taken
    // after the running count has made its step, just ahead of the press under test.
    CountState &state = CountingScreen::state();
    if (running) {
        screen.setBoxes(QStringLiteral("1"), QStringLiteral("9"));
        QVERIFY(!screen.pressStart().seen);
        // One step, so that a cell is on show and its hiding by the second press can be seen.
        screen.form->showNextNumber();
        QCOMPARE(screen.visibleCells(), 1);
    }
    const CountState before = state;

    screen.setBoxes(start, end);
    const SeenMessageBox seen = screen.pressStart();
    QCOMPARE(seen.seen, !message.isEmpty());
    if (seen.seen) {
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, CountingScreen::kErrorTitle);
    }
    // The gate runs and the cells are hidden whatever came of the press.
    QVERIFY(screen.timer(4)->isEnabled());
    QCOMPARE(screen.visibleCells(), 0);
    QCOMPARE(screen.timer(1)->isEnabled(), counts);
    QCOMPARE(screen.label(1)->caption(), numeralAfter);
    // The words go with the numeral: where the one is emptied the other must be too. With a count
    // still running they are not looked at here.
    if (numeralAfter.isEmpty())
        QCOMPARE(screen.label(2)->caption(), QString());
    if (boxesAfter == QLatin1String("emptied")) {
        QCOMPARE(screen.text(1)->text(), QString());
        QCOMPARE(screen.text(2)->text(), QString());
    } else {
        QCOMPARE(screen.text(1)->text(), start);
        QCOMPARE(screen.text(2)->text(), end);
    }
    if (message.isEmpty()) {
        // An accepted start sets the step to 1 and the end to the number read from the box, using
        // the same reading as the screen, so "٥" is compared as 5.
        QCOMPARE(state.countStep, 1.0);
        QCOMPARE(state.countEnd, numericValue(end));
    } else {
        // A refused start leaves the count state alone.
        QCOMPARE(state.countValue, before.countValue);
        // For a refused row that empties the boxes, the end still has to be the one of the count
        // that is running, 9 in the row above, or that count would stop at the wrong number.
        QCOMPARE(state.countEnd, before.countEnd);
    }
}

// The message box runs an event loop of its own, which is what lets the timer tick beneath it. The
// test lets a real tick come instead of stepping by hand.
void TestCounting::countGoesOnBeneathAMessage() {
    Screen screen;
    screen.setBoxes(QStringLiteral("1"), QStringLiteral("9"));
    QVERIFY(!screen.pressStart().seen);
    screen.form->showNextNumber();
    QCOMPARE(screen.label(1)->caption(), QStringLiteral(" 1"));

    // The cells are hidden before the message shows, and the step timer goes
    // on ticking while the message waits for its answer.
    int cellsUnderTheMessage = -1;
    screen.answers.whileShown = [&] { cellsUnderTheMessage = screen.visibleCells(); };
    // Keeps the box unanswered until the numeral has moved on from " 1". The count steps every two
    // seconds, so this is about as long as the test waits.
    screen.answers.holdUntil = [&] { return screen.label(1)->caption() != QLatin1String(" 1"); };
    screen.setBoxes(QStringLiteral("7"), QStringLiteral("3"));
    QCOMPARE(screen.pressStart().text, CountingScreen::kWrongValue);
    QCOMPARE(cellsUnderTheMessage, 0);
    QCOMPARE(screen.label(1)->caption(), QStringLiteral(" 2"));
    // Two cells although the press hid them: the tick that came under the message showed the cells
    // of its own number again.
    QCOMPARE(screen.visibleCells(), 2);
    QVERIFY(screen.timer(1)->isEnabled());
}

// Every row lists the numerals in full, with the leading blank of numbers that are not negative.
// The step is 1, and a number is shown only while it does not pass the end.
void TestCounting::stepsAndStop_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("shown");

    QTest::addRow("3 to 7") << "3"
                            << "7" << strings({" 3", " 4", " 5", " 6", " 7"});
    QTest::addRow("5 to 5") << "5"
                            << "5" << strings({" 5"});
    QTest::addRow("from letters, which read as 0")
        << "abc"
        << "4" << strings({" 0", " 1", " 2", " 3", " 4"});
    // After 4.5 the next number would be 5.5, beyond 5, so the count ends without ever showing the
    // end itself.
    QTest::addRow("a fraction stops before passing the end")
        << "2.5"
        << "5" << strings({" 2.5", " 3.5", " 4.5"});
    // Neither 0.1 nor 3.1 has an exact binary form. The last number must still be reached and be
    // written with one decimal, without a tail of digits.
    QTest::addRow("tenths despite binary rounding")
        << "0.1"
        << "3.1" << strings({" 0.1", " 1.1", " 2.1", " 3.1"});
    QTest::addRow("negatives") << "-3"
                               << "-1" << strings({"-3", "-2", "-1"});
    QTest::addRow("across zero") << "-1.5"
                                 << "1" << strings({"-1.5", "-0.5", " 0.5"});
    // Small numbers are written out in plain decimals, as 0.0000001 and not 1e-7.
    QTest::addRow("tiny start has no exponent") << "1e-7"
                                                << "2" << strings({" 0.0000001", " 1.0000001"});
    // Near 1e17 neighbouring doubles are 16 apart, so adding 1 gives the same number back. The
    // count must notice this and end after one numeral, or it would go on for ever.
    QTest::addRow("adding one changes nothing") << "-1e17"
                                                << "0" << strings({"-100000000000000000"});
    QTest::addRow("arabic-indic digits")
        << QString::fromUtf16(u"٣") << QString::fromUtf16(u"٥") << strings({" 3", " 4", " 5"});
    QTest::addRow("up to 50") << "47"
                              << "50" << strings({" 47", " 48", " 49", " 50"});
}

void TestCounting::stepsAndStop() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, shown);
    Screen screen;
    screen.setBoxes(start, end);
    // The press only arms the count. The first number comes with the first step, so the numeral of
    // the new screen is still empty here.
    QVERIFY(!screen.pressStart().seen);
    // Until the first step the numeral keeps what it showed.
    QCOMPARE(screen.label(1)->caption(), QString());
    // run() gives up after 20 steps, more than the longest row has, so a count that fails to stop
    // shows as a wrong list and not as a test that hangs.
    QCOMPARE(screen.run(), shown);
    QVERIFY(!screen.timer(1)->isEnabled());
    // The gate stays on after a count ends by itself.
    QVERIFY(screen.timer(4)->isEnabled());
}

void TestCounting::stopHasNoResume() {
    Screen screen;
    screen.setBoxes(QStringLiteral("1"), QStringLiteral("9"));
    QVERIFY(!screen.pressStart().seen);
    screen.form->showNextNumber();
    screen.form->showNextNumber();
    // Set after the steps and before the stop, so it would record just what stopCounting does to
    // the player.
    QSignalSpy stopped(screen.player(), &MediaPlayer::stopped);
    screen.form->stopCounting();
    QVERIFY(!screen.timer(1)->isEnabled());
    QVERIFY(!screen.timer(4)->isEnabled());
    // Numeral, words and cells stay; the voice is not stopped.
    QCOMPARE(screen.label(1)->caption(), QStringLiteral(" 2"));
    QCOMPARE(screen.label(2)->caption(), QStringLiteral("إثنان"));
    QCOMPARE(screen.visibleCells(), 2);
    QCOMPARE(stopped.count(), 0);

    // Pressing start again reads the boxes, which still hold 1 and 9. The count begins at 1 and
    // not at 3, where it was stopped, and the cells are cleared first.
    QVERIFY(!screen.pressStart().seen);
    QCOMPARE(screen.visibleCells(), 0);
    QCOMPARE(screen.run(2), strings({" 1", " 2"}));
}

void TestCounting::countFieldsOutliveTheWindow() {
    {
        // The inner block destroys this screen before the checks, after its option and its sound
        // switch have been changed, so that both the lasting and the lost settings can be told
        // apart.
        Screen screen;
        screen.setBoxes(QStringLiteral("3"), QStringLiteral("7"));
        QVERIFY(!screen.pressStart().seen);
        screen.form->showNextNumber();
        screen.option(6)->setChecked(true);
        screen.soundSwitch()->click();
    }
    // The first step showed 3 and already moved the value on, so 4 is the next number and not the
    // one last seen.
    QCOMPARE(CountingScreen::state().countValue, 4.0);
    QCOMPARE(CountingScreen::state().countEnd, 7.0);
    QCOMPARE(CountingScreen::state().countStep, 1.0);

    // The window starts from its design.
    Screen again;
    // Building a second screen must not reset the shared count either.
    QCOMPARE(CountingScreen::state().countValue, 4.0);
    QCOMPARE(again.text(1)->text(), QString());
    QCOMPARE(again.label(1)->caption(), QString());
    QVERIFY(!again.timer(1)->isEnabled());
    QVERIFY(!again.timer(4)->isEnabled());
    // Of the three timers only the picture's runs from the start; the count and the sound gate
    // wait for the start button.
    QVERIFY(again.timer(5)->isEnabled());
    QVERIFY(again.option(5)->isChecked());
    QVERIFY(again.soundSwitch()->isChecked());
    QCOMPARE(again.soundSwitch()->text(), CountingScreen::kSoundOn);
    QVERIFY(!again.image(5)->hasPicture());
    QCOMPARE(TestSeam::dialog(*again.form).FileName, QString());
    QCOMPARE(again.visibleCells(), 0);
    // Option 5 is the one chosen in the design, and it stands for the picture in Image3. The cells
    // must hold it at once, before the picture timer has ticked.
    for (int i = 0; i < 50; ++i)
        QVERIFY(again.cell(i)->picture() == again.image(3)->picture());
}

// The period is held against a number written out here, not against the constant alone. Changing
// the constant therefore fails the test until the promise is changed on purpose.
void TestCounting::timerPeriods_data() {
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("period");   // the screen's constant
    QTest::addColumn<int>("promised"); // what the screen has always kept to
    // One number every two seconds.
    QTest::addRow("count") << "Timer1" << counting::kCountIntervalMs << 2000;
    QTest::addRow("sound gate") << "Timer4" << counting::kSoundGateIntervalMs << 100;
    QTest::addRow("picture") << "Timer5" << counting::kPictureIntervalMs << 500;
}

void TestCounting::timerPeriods() {
    QFETCH(QString, timer);
    QFETCH(int, period);
    QFETCH(int, promised);
    QCOMPARE(period, promised);
    Screen screen;
    // A press of start is needed because two of the three timers are off until then.
    screen.setBoxes(QStringLiteral("1"), QStringLiteral("9"));
    QVERIFY(!screen.pressStart().seen);
    // Read from the running timer, as the count uses it.
    const SwitchTimer *running = screen.get<SwitchTimer>(timer);
    // An interval can be read from a stopped timer too, so the test first makes sure that this one
    // is really running.
    QVERIFY(running->isActive());
    QCOMPARE(running->interval(), period);
}

void TestCounting::wordTable() {
    const NumberWords table = numberWordTable();
    const QStringList filled = strings(
        {"واحد",     "إثنان",   "ثلاثة",    "أربعة",      "خمسة",     "ستة",       "سبعة",
         "ثمانية",   "تسعة",    "عشرة",     "إحدى عشر",   "إثنا عشر", "ثلاثة عشر", "أربعة عشر",
         "خمسة عشر", "ستة عشر", "سبعة عشر", "ثمانية عشر", "تسعة عشر", "عشرون"});
    const QStringList tens =
        strings({"ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون", "مائة"});
    // Goes through the whole range, so the gaps are checked as well: 0 and numbers such as 21 or
    // 35 must have an empty entry, as their words are put together elsewhere. The tens start at
    // 30, so 30 / 10 - 3 = 0 is the first of them and 100 / 10 - 3 = 7 the last; 20 belongs to the
    // first list.
    for (int i = 0; i <= 100; ++i) {
        QString expected;
        if (i >= 1 && i <= 20)
            expected = filled.at(i - 1);
        else if (i >= 30 && i % 10 == 0)
            expected = tens.at(i / 10 - 3);
        QCOMPARE(table[static_cast<std::size_t>(i)], expected);
    }
}

void TestCounting::words_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::addRow("0") << 0.0 << "";
    QTest::addRow("11") << 11.0 << "إحدى عشر";
    QTest::addRow("12") << 12.0 << "إثنا عشر";
    QTest::addRow("20") << 20.0 << "عشرون";
    QTest::addRow("21, unit first") << 21.0 << "واحد و عشرون";
    QTest::addRow("30 from the table") << 30.0 << "ثلاثون";
    QTest::addRow("35") << 35.0 << "خمسة و ثلاثون";
    QTest::addRow("50") << 50.0 << "خمسون";
    QTest::addRow("99") << 99.0 << "تسعة و تسعون";
    QTest::addRow("100") << 100.0 << "مائة";
    QTest::addRow("2.5, half to even") << 2.5 << "إثنان";
    QTest::addRow("3.5, half to even") << 3.5 << "أربعة";
    QTest::addRow("0.5 is zero") << 0.5 << "";
    // Rounding has to come before the split into unit and ten. 20.5 becomes 20 and 29.5 becomes
    // 30, both single words; split first, the halves would leave a unit with nothing to say.
    QTest::addRow("20.5 is twenty alone") << 20.5 << "عشرون";
    QTest::addRow("29.5 is thirty alone") << 29.5 << "ثلاثون";
    QTest::addRow("39.5 is forty alone") << 39.5 << "أربعون";
    QTest::addRow("21.5") << 21.5 << "إثنان و عشرون";
    QTest::addRow("101") << 101.0 << "مائة و واحد";
    QTest::addRow("110") << 110.0 << "مائة و عشرة";
    QTest::addRow("125") << 125.0 << "مائة و خمسة و عشرون";
    QTest::addRow("200") << 200.0 << "مائتان";
    QTest::addRow("342") << 342.0 << "ثلاثمائة و إثنان و أربعون";
    QTest::addRow("1000") << 1000.0 << "ألف";
    QTest::addRow("2005") << 2005.0 << "ألفان و خمسة";
    QTest::addRow("7000") << 7000.0 << "سبعة آلاف";
    QTest::addRow("15000") << 15000.0 << "خمسة عشر ألف";
    QTest::addRow("-3") << -3.0 << "سالب ثلاثة";
    QTest::addRow("-21") << -21.0 << "سالب واحد و عشرون";
    // Rounds to zero, which has no words, and so the word for minus must not stand there alone.
    QTest::addRow("-0.4 is zero") << -0.4 << "";
    QTest::addRow("-2.5") << -2.5 << "سالب إثنان";
    // A million is outside the range that has words, and so is the far negative number in the next
    // row. The answer is an empty text, not a wrong or cut one.
    QTest::addRow("beyond the words") << 1e6 << "";
    QTest::addRow("far below") << -1e17 << "";
}

void TestCounting::words() {
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(wordsFor(numberWordTable(), x), expected);
}

// Checks rules rather than a list, so that each whole number in the range is covered: only 0 is
// without words, no joiner is left hanging, no blanks are doubled, and a negative number reads as
// minus followed by its opposite.
void TestCounting::wordsFromMinus100To200() {
    const NumberWords table = numberWordTable();
    for (int n = -100; n <= 200; ++n) {
        const QString words = wordsFor(table, n);
        // Shown when a check fails, as the loop would otherwise not tell which number it had
        // reached.
        const QString context = QStringLiteral("%1: \"%2\"").arg(n).arg(words);
        QVERIFY2(words.isEmpty() == (n == 0), qPrintable(context));
        // The joiner has a blank on both sides. Its first or last blank is cut off for these
        // checks, since a text that had been trimmed could still begin or end with the bare
        // joining letter.
        QVERIFY2(!words.startsWith(kWordJoiner.mid(1)) && !words.endsWith(kWordJoiner.chopped(1)),
                 qPrintable(context));
        QVERIFY2(words == words.trimmed() && !words.contains(QLatin1String("  ")),
                 qPrintable(context));
        // Splitting at the joiner must leave parts with something in them, which finds a joiner
        // put beside an empty word.
        for (const QString &part : words.split(kWordJoiner, Qt::SkipEmptyParts))
            QVERIFY2(!part.trimmed().isEmpty(), qPrintable(context));
        QCOMPARE(words.startsWith(QStringLiteral("سالب ")), n < 0);
        // For -21 the expected text is the minus word before the words for 21, which the loop
        // itself checks when it comes to 21. For 35 the parts come from entries 5 and 30 of the
        // table, since 35 / 10 * 10 is 30 in whole numbers.
        if (n < 0)
            QCOMPARE(words, QStringLiteral("سالب ") + wordsFor(table, -n));
        else if (n > 20 && n < 100 && n % 10 != 0)
            QCOMPARE(words, table[static_cast<std::size_t>(n % 10)] + kWordJoiner +
                                table[static_cast<std::size_t>(n / 10 * 10)]);
        else if (n > 100)
            QVERIFY2(words.startsWith(n < 200 ? QStringLiteral("مائة") : QStringLiteral("مائتان")),
                     qPrintable(context));
    }
}

// Cells and voice belong to whole numbers from 1 to 50. Each row gives the cells and the words
// after every step, but a voice only for the steps that have one, so that list may be shorter.
void TestCounting::cellsAndVoicePerNumber_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("voices");
    QTest::addColumn<QList<int>>("cells"); // visible after each step
    QTest::addColumn<QStringList>("words");

    QTest::addRow("3 to 5") << "3"
                            << "5" << strings({"\\wav\\3.mp3", "\\wav\\4.mp3", "\\wav\\5.mp3"})
                            << QList<int>{3, 4, 5} << strings({"ثلاثة", "أربعة", "خمسة"});
    QTest::addRow("48 to 50") << "48"
                              << "50"
                              << strings({"\\wav\\48.mp3", "\\wav\\49.mp3", "\\wav\\50.mp3"})
                              << QList<int>{48, 49, 50}
                              << strings({"ثمانية و أربعون", "تسعة و أربعون", "خمسون"});
    // Both numbers read as two: 1.5 and 2.5 lie halfway and go to the even neighbour. The words
    // appear although there are neither cells nor a voice.
    QTest::addRow("fractions show no cells and say nothing")
        << "1.5"
        << "3" << QStringList() << QList<int>{0, 0} << strings({"إثنان", "إثنان"});
    // Only the last of the four steps, 1, has a cell and a voice. For 0 even the words are empty.
    QTest::addRow("0 and negatives") << "-2"
                                     << "1" << strings({"\\wav\\1.mp3"}) << QList<int>{0, 0, 0, 1}
                                     << strings({"سالب إثنان", "سالب واحد", "", "واحد"});
}

void TestCounting::cellsAndVoicePerNumber() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, voices);
    QFETCH(QList<int>, cells);
    QFETCH(QStringList, words);
    Screen screen;
    // The spy is in place before start is pressed, and records the path that each call was given
    // as its first argument. No sound has to be heard for the test to work.
    QSignalSpy played(screen.player(), &MediaPlayer::played);
    screen.setBoxes(start, end);
    QVERIFY(!screen.pressStart().seen);
    QList<int> shownCells;
    QStringList shownWords;
    // Ends with the count, or after 10 steps if the count does not stop; the lists then differ in
    // length and the comparison fails.
    while (screen.timer(1)->isEnabled() && shownCells.size() < 10) {
        screen.form->showNextNumber();
        shownCells << screen.visibleCells();
        shownWords << screen.label(2)->caption();
    }
    QStringList heard;
    for (const QList<QVariant> &call : played)
        heard << call.at(0).toString();
    QCOMPARE(heard, voices);
    QCOMPARE(shownCells, cells);
    QCOMPARE(shownWords, words);
}

// A caption raises its change only when the text differs, and the numeral reads " 5" from the
// count before. Voice and cells must come again nevertheless, as the press has hidden the cells.
void TestCounting::sameFirstNumberIsPresentedAgain() {
    Screen screen;
    screen.setBoxes(QStringLiteral("5"), QStringLiteral("5"));
    QVERIFY(!screen.pressStart().seen);
    screen.form->showNextNumber();
    // Made after the first count, so the one call expected below belongs to the second.
    QSignalSpy played(screen.player(), &MediaPlayer::played);
    QVERIFY(!screen.pressStart().seen);
    QCOMPARE(screen.visibleCells(), 0);
    screen.form->showNextNumber();
    QCOMPARE(screen.label(1)->caption(), QStringLiteral(" 5"));
    QCOMPARE(screen.visibleCells(), 5);
    QCOMPARE(played.count(), 1);
    QCOMPARE(played.at(0).at(0).toString(), QStringLiteral("\\wav\\5.mp3"));
}

void TestCounting::zeroEmptiesTheWordsAndEmptyNumeralDoesNothing() {
    Screen screen;
    // From -1 to 0, so that there are words on show which the step to 0 has to take away.
    screen.setBoxes(QStringLiteral("-1"), QStringLiteral("0"));
    QVERIFY(!screen.pressStart().seen);
    screen.form->showNextNumber();
    QCOMPARE(screen.label(2)->caption(), QStringLiteral("سالب واحد"));
    screen.form->showNextNumber();
    QCOMPARE(screen.label(1)->caption(), QStringLiteral(" 0"));
    QCOMPARE(screen.label(2)->caption(), QString());

    // An error branch empties the numeral, which presents nothing.
    screen.setBoxes(QStringLiteral("2"), QStringLiteral("2"));
    QVERIFY(!screen.pressStart().seen);
    // Puts a numeral and words on show first; on an empty screen the error branch would have
    // nothing to empty and the count of changes below would be 0.
    screen.form->showNextNumber();
    QSignalSpy played(screen.player(), &MediaPlayer::played);
    QSignalSpy wordsChanged(screen.label(2), &CaptionLabel::change);
    screen.setBoxes(QString(), QStringLiteral("2"));
    QCOMPARE(screen.pressStart().text, CountingScreen::kEnterStart);
    QCOMPARE(screen.label(1)->caption(), QString());
    QCOMPARE(screen.label(2)->caption(), QString());
    QCOMPARE(wordsChanged.count(), 1); // emptied by the start button alone
    QCOMPARE(played.count(), 0);
}

// Six cells to a row, filled from the right: cell i lies at x = 352 - 64 * (i % 6) and y = 48 + 48
// * (i / 6). Cell 47 gives 352 - 320 = 32 and 48 + 336 = 384. The ninth row holds just the two
// cells 48 and 49, at the right.
void TestCounting::gridPlaces_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QRect>("pixels");
    QTest::addRow("first, at the right") << 0 << QRect(352, 48, 47, 39);
    QTest::addRow("end of the first row") << 5 << QRect(32, 48, 47, 39);
    QTest::addRow("second row") << 6 << QRect(352, 96, 47, 39);
    QTest::addRow("eighth row's last") << 47 << QRect(32, 384, 47, 39);
    QTest::addRow("ninth row") << 48 << QRect(352, 432, 47, 39);
    QTest::addRow("last") << 49 << QRect(288, 432, 47, 39);
}

void TestCounting::gridPlaces() {
    QFETCH(int, cell);
    QFETCH(QRect, pixels);
    Screen screen;
    QCOMPARE(screen.cell(cell)->geometry(), pixels);
}

// Silence is kept by the gate timer, which stops the player at each tick while the switch is off.
// It takes both the gate running and the switch off for that, and the test goes through the
// combinations.
void TestCounting::soundSwitchCaptionAndGate() {
    Screen screen;
    QSignalSpy stopped(screen.player(), &MediaPlayer::stopped);
    screen.soundSwitch()->click();
    QCOMPARE(screen.soundSwitch()->text(), CountingScreen::kSoundOff);
    // The gate is off until start is pressed.
    QTest::qWait(250);
    QCOMPARE(stopped.count(), 0);

    screen.setBoxes(QStringLiteral("1"), QStringLiteral("3"));
    QVERIFY(!screen.pressStart().seen);
    // Three stops show that the gate repeats and does not act just once; at 100 ms each they take
    // about 0.3 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(stopped.count() >= 3, 3000);

    screen.soundSwitch()->click();
    QCOMPARE(screen.soundSwitch()->text(), CountingScreen::kSoundOn);
    screen.form->silenceIfSoundOff();
    const int whileOn = int(stopped.count());
    QTest::qWait(250);
    // The gate is still ticking here, more than twice in the time waited, but with the sound on it
    // leaves the player alone.
    QCOMPARE(stopped.count(), whileOn);

    screen.soundSwitch()->click();
    // Now the switch is off and the gate is stopped with the count. The number of stops must stay
    // as it is, just as before the first start.
    screen.form->stopCounting();
    const int afterStop = int(stopped.count());
    QTest::qWait(250);
    QCOMPARE(stopped.count(), afterStop);
}

// Each option stands for one picture box: option 4 for Image2, 5 for Image3, 6 for Image4 and 7
// for Image5, the child's own. At a tick the cells take over the picture of the chosen one.
void TestCounting::pictureTimerSharesOnePicture() {
    Screen screen;
    // Wants the same picture in each of the 50 cells, whether they are on show or not.
    const auto cellsHold = [&](const Picture &picture) {
        for (int i = 0; i < 50; ++i)
            if (!(screen.cell(i)->picture() == picture))
                return false;
        return true;
    };
    QVERIFY(screen.image(3)->hasPicture());
    QVERIFY(cellsHold(screen.image(3)->picture()));

    screen.option(4)->setChecked(true);
    screen.form->showChosenPicture();
    QVERIFY(cellsHold(screen.image(2)->picture()));
    // Hidden cells take the picture too, and stay hidden.
    QCOMPARE(screen.visibleCells(), 0);

    // No picture of one's own has been loaded, so choosing it empties the cells instead of leaving
    // the former picture in them.
    screen.option(7)->setChecked(true);
    screen.form->showChosenPicture();
    QVERIFY(cellsHold(Picture()));

    // The running timer brings a new choice within its period.
    screen.option(6)->setChecked(true);
    // This time nobody calls the step by hand: the event loop inside the macro lets the picture
    // timer tick. Three periods, 1.5 seconds, leave room for a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(cellsHold(screen.image(4)->picture()),
                             3 * counting::kPictureIntervalMs);
}

void TestCounting::unchangedPictureTickRepaintsNothing() {
    Screen screen;
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    // A count from 50 to 50 shows every cell with one step and then ends, so no further number can
    // repaint the cells while the paints are counted.
    screen.setBoxes(QStringLiteral("50"), QStringLiteral("50"));
    QVERIFY(!screen.pressStart().seen);
    screen.form->showNextNumber();
    QCOMPARE(screen.visibleCells(), 50);

    // Watches paint events without swallowing them: returning false lets each cell draw as usual.
    // It is declared after the screen and so destroyed before it, and Qt then takes it off the
    // cells' filter lists.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    for (int i = 0; i < 50; ++i)
        screen.cell(i)->installEventFilter(&counter);
    // The cells' first paints may come late on a busy machine: wait for a
    // quiet spell before counting.
    for (int quiet = 0; quiet < 40; ++quiet) {
        counter.paints = 0;
        QTest::qWait(100);
        if (counter.paints == 0)
            break;
    }
    QCOMPARE(counter.paints, 0);

    // Three ticks that bring no change. The events are processed after each, so that a repaint
    // asked for by one tick cannot merge with that of the next and be overlooked.
    for (int tick = 0; tick < 3; ++tick) {
        screen.form->showChosenPicture();
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    // The counter does see a change of picture.
    screen.option(4)->setChecked(true);
    screen.form->showChosenPicture();
    // At least one paint for each of the 50 cells, which shows that the zero above means no
    // painting and not a counter that sees nothing.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 50, 2000);
}

// The name must end in a point and one of the known endings, in any mix of upper and lower case.
// Nothing may follow, not even a blank, and what stands before the point, even nothing, does not
// matter.
void TestCounting::pictureEndings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("jpg") << "/home/child/photo.jpg" << true;
    QTest::addRow("camera's JPG") << "/media/card/IMG_0001.JPG" << true;
    QTest::addRow("mixed case") << "photo.Jpg" << true;
    QTest::addRow("gif") << "a.gif" << true;
    QTest::addRow("GIF") << "a.GIF" << true;
    QTest::addRow("wmf") << "drawing.Wmf" << true;
    QTest::addRow("ico") << "icon.ico" << true;
    QTest::addRow("bmp") << "paint.BMP" << true;
    QTest::addRow("ending alone") << ".bmp" << true;
    QTest::addRow("jpeg") << "photo.jpeg" << true;
    QTest::addRow("JPEG") << "/home/parent/Pictures/photo.JPEG" << true;
    QTest::addRow("mixed case jpeg") << "photo.JpeG" << true;
    QTest::addRow("png") << "photo.png" << true;
    QTest::addRow("PNG") << "Screenshot 2026-12-31.PNG" << true;
    QTest::addRow("png without point") << "photopng" << false;
    // The list of endings is exact: jpe is the beginning of a known ending but not one itself.
    QTest::addRow("jpe") << "photo.jpe" << false;
    QTest::addRow("jpeg cut short") << "photo.jpegx" << false;
    QTest::addRow("png ending alone") << ".png" << true;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("ending without point") << "photojpg" << false;
    QTest::addRow("trailing blank") << "photo.jpg " << false;
    QTest::addRow("another ending after") << "photo.jpg.txt" << false;
}

void TestCounting::pictureEndings() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(hasPictureEnding(name), accepted);
}

void TestCounting::pictureDialog() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Eleven files, seven of them with a picture's ending. Their content is a single letter, so it
    // is clear that the dialog's filter goes by the name alone.
    for (const char *name : {"a.bmp", "IMG_0001.JPG", "c.png", "d.jpeg", "e.Gif", "F.PNG", "g.Jpeg",
                             "h.txt", "i.tif", "jpeg", "k.png.txt"})
        putFile(folder.filePath(QLatin1String(name)), QByteArray("x"));

    Screen screen;
    ModalAnswers &answers = screen.answers;
    QString title;
    QStringList filters;
    QStringList listed;
    // Called while the file dialog is open, inside pickPicture. It has to close the dialog itself,
    // or pickPicture would not return. What it reads is stored outside and compared after the
    // dialog has gone.
    answers.dialog = [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                filters << combo->itemText(i);
        dialog->setDirectory(folder.path());
        // The combo box and the list are found by the object names they have inside Qt's own file
        // dialog, so this works with that dialog and not with one drawn by the desktop.
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(list);
        // The folder is read in the background.
        const auto rows = [list] { return list->model()->rowCount(list->rootIndex()); };
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 7, 5000);
        // A little longer than the seven names need, so that files which ought to be filtered out
        // would have time to turn up too.
        QTest::qWait(100);
        for (int row = 0; row < rows(); ++row)
            listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        dialog->reject();
    };
    screen.form->pickPicture();
    QCOMPARE(title, CountingScreen::kPictureDialogTitle);
    QCOMPARE(filters,
             QStringList{QStringLiteral("pictures(*.bmp;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.png)")});
    // The filter lists every ending the screen takes, in any letter case, and
    // nothing else.
    listed.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("c.png"),
                                  QStringLiteral("d.jpeg"), QStringLiteral("e.Gif"),
                                  QStringLiteral("F.PNG"), QStringLiteral("g.Jpeg"),
                                  QStringLiteral("IMG_0001.JPG")}));

    // A cancel before any choice shows nothing and changes nothing.
    QTest::qWait(200);
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.value(0).text));
    QCOMPARE(TestSeam::dialog(*screen.form).FileName, QString());
    QVERIFY(!screen.image(5)->hasPicture());
}

void TestCounting::enterInABoxOpensNoDialog() {
    // The picture button is the window's only push button; as a dialog's
    // default it would take Enter pressed in a box and open the file dialog.
    Screen screen;
    bool dialogOpened = false;
    // Rejects at once, so that a dialog opened by mistake ends in a failed check and not in a test
    // that waits for ever.
    screen.answers.dialog = [&](QFileDialog *dialog) {
        dialogOpened = true;
        dialog->reject();
    };
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    auto *pictureButton = screen.get<QPushButton>(QStringLiteral("Command2"));
    for (QLineEdit *box : {screen.text(1), screen.text(2)}) {
        box->setFocus();
        // A digit goes in first, so that Enter is pressed in a box with a valid number, as it
        // would be in use.
        QTest::keyClick(box, Qt::Key_5);
        // Both Enter keys are tried, the main one and the one on the number pad, which has its own
        // key code and carries the keypad modifier.
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(box, enter,
                            enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTest::qWait(50);
        QVERIFY2(!dialogOpened, qPrintable(box->objectName()));
        QCOMPARE(screen.answers.boxes.size(), 0);
        QVERIFY(!pictureButton->isDefault());
    }
    // Focus on the button makes it no default either; Enter there does nothing.
    pictureButton->setFocus();
    QTest::keyClick(pictureButton, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(!pictureButton->isDefault());
    QVERIFY(!dialogOpened);
    // The button itself still opens the dialog.
    pictureButton->click();
    QVERIFY(dialogOpened);
}

// Goes through the choices one after another on the same screen, because most checks are about
// what happens to the picture already there. The recorded message boxes add up: none, then one for
// the broken file, then a second for the wrong name.
void TestCounting::personalPictureChoice() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString bmp = folder.filePath(QStringLiteral("child.bmp"));
    const QString jpg = folder.filePath(QStringLiteral("IMG_0001.JPG"));
    const QString png = folder.filePath(QStringLiteral("photo.png"));
    const QString broken = folder.filePath(QStringLiteral("broken.bmp"));
    QVERIFY(picture.save(bmp, "BMP"));
    QVERIFY(picture.save(jpg, "JPEG"));
    QVERIFY(picture.save(png, "PNG"));
    // Starts with the two letters that open a real bitmap and has a bitmap's ending, so it passes
    // by name and fails only when it is decoded.
    putFile(broken, QByteArray("BM this is no bitmap at all"));
    // A picture under a name that is no picture's.
    const QString notes = folder.filePath(QStringLiteral("photo.png.txt"));
    // The format is given explicitly, so this is a sound bitmap under a text file's name. Its
    // refusal can come from the name alone.
    QVERIFY(picture.save(notes, "BMP"));

    Screen screen;
    ModalAnswers &answers = screen.answers;
    const auto cellsHold = [&](const Picture &shown) {
        for (int i = 0; i < 50; ++i)
            if (!(screen.cell(i)->picture() == shown))
                return false;
        return true;
    };

    answers.dialog = choose(bmp);
    screen.form->pickPicture();
    // pickPicture returns while the file is still being read, so the test waits for the loading to
    // end before it looks at the picture.
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 10000);
    QVERIFY(answers.boxes.isEmpty());
    QCOMPARE(TestSeam::dialog(*screen.form).FileName, bmp);
    QVERIFY(screen.image(5)->hasPicture());
    // Loading does not choose the picture: the grid keeps its own.
    screen.form->showChosenPicture();
    QVERIFY(cellsHold(screen.image(3)->picture()));
    screen.option(7)->setChecked(true);
    screen.form->showChosenPicture();
    QVERIFY(cellsHold(screen.image(5)->picture()));

    // A cancel after a choice leaves the picture as it is, the very one, not
    // read again, and shows nothing; the grid keeps it too.
    Picture before = screen.image(5)->picture();
    answers.dialog = cancel;
    screen.form->pickPicture();
    QVERIFY(!TestSeam::loadingPicture(*screen.form));
    QTest::qWait(200);
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.value(0).text));
    QCOMPARE(TestSeam::dialog(*screen.form).FileName, bmp);
    QVERIFY(screen.image(5)->picture() == before);
    screen.form->showChosenPicture();
    QVERIFY(cellsHold(before));

    // A file that passes by its name but is no picture: our own message, and
    // the picture stays.
    before = screen.image(5)->picture();
    answers.dialog = choose(broken);
    screen.form->pickPicture();
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 10000);
    // The message may open a moment after loading has ended, so it is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(answers.boxes.size(), 1, 5000);
    QCOMPARE(answers.boxes.size(), 1);
    QCOMPARE(answers.boxes.at(0).icon, QMessageBox::Warning);
    QVERIFY(!answers.boxes.at(0).text.isEmpty());
    QVERIFY(answers.boxes.at(0).text != CountingScreen::kNotAPictureName);
    QVERIFY(screen.image(5)->picture() == before);

    // A name without a picture's ending is refused before the file is read.
    answers.dialog = choose(notes);
    screen.form->pickPicture();
    // No waiting is needed: a name is judged before a read is started, so the message has been
    // shown and answered by the time pickPicture returns.
    QCOMPARE(answers.boxes.size(), 2);
    QCOMPARE(answers.boxes.at(1).text, CountingScreen::kNotAPictureName);
    QVERIFY(screen.image(5)->picture() == before);

    // A parent's PNG photo is read as a PNG.
    const Picture beforePng = screen.image(5)->picture();
    answers.dialog = choose(png);
    screen.form->pickPicture();
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 10000);
    QCOMPARE(answers.boxes.size(), 2);
    QVERIFY(!(screen.image(5)->picture() == beforePng));
    // Drawn at 4 by 4 pixels and looked at near the middle, so the colour proves that this file
    // was decoded. The JPEG below is only compared for being another picture, as its compression
    // may shift the green slightly.
    QCOMPARE(screen.image(5)->picture().render({4, 4}).toImage().pixelColor(2, 2),
             QColor(Qt::green));
    before = screen.image(5)->picture();

    // A camera's upper-case ending is taken; the grid follows at the next tick.
    answers.dialog = choose(jpg);
    screen.form->pickPicture();
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 10000);
    QCOMPARE(answers.boxes.size(), 2);
    QVERIFY(!(screen.image(5)->picture() == before));
    // Option 7 has been chosen since the first picture, so the running timer carries the new one
    // to the cells by itself.
    QTRY_VERIFY_WITH_TIMEOUT(cellsHold(screen.image(5)->picture()),
                             3 * counting::kPictureIntervalMs);
}

void TestCounting::dialogOpensAmongThePictures_data() {
    QTest::addColumn<bool>("picturesFolder"); // whether the home folder has one
    QTest::addColumn<bool>("choseBefore");    // a picture chosen in another folder first
    QTest::addRow("the pictures folder") << true << false;
    QTest::addRow("no pictures folder: home") << false << false;
    QTest::addRow("after a choice: where it came from") << true << true;
}

void TestCounting::dialogOpensAmongThePictures() {
    QFETCH(bool, picturesFolder);
    QFETCH(bool, choseBefore);
    // A home of the test's own, with the desktop's usual folders or without.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The environment belongs to the whole process and would mislead later tests. The guard puts
    // it back on every way out, a failed check included. A null value means that the variable was
    // not set at all, so it is removed again instead of being set to an empty text.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", home.path().toLocal8Bit());
    // The desktop keeps the places of its usual folders in a file in the configuration folder.
    // Pointing this into the empty home keeps the settings of whoever runs the tests out of the
    // result.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    if (picturesFolder) {
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QVERIFY(photo.save(pictures + QStringLiteral("/holiday.png"), "PNG"));
    }
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString earlier = elsewhere.filePath(QStringLiteral("earlier.bmp"));
    // The pixels are left as they come, since only the folder of this file matters here.
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(earlier, "BMP"));

    Screen screen;
    if (choseBefore) {
        screen.answers.dialog = choose(earlier);
        screen.form->pickPicture();
        QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 10000);
    }
    QString opened;
    QStringList places;
    screen.answers.dialog = [&](QFileDialog *dialog) {
        opened = dialog->directory().absolutePath();
        for (const QUrl &url : dialog->sidebarUrls())
            places << url.toLocalFile();
        dialog->reject();
    };
    screen.form->pickPicture();
    // An earlier choice goes first, then the pictures folder, then home. The row with a choice has
    // a pictures folder as well, to show that the choice outranks it.
    const QString expected = choseBefore      ? elsewhere.path()
                             : picturesFolder ? pictures
                                              : home.path();
    QCOMPARE(opened, QFileInfo(expected).absoluteFilePath());
    // startFolder() answers for a fresh start and takes no account of a choice already made, so it
    // is the same in the first and the last row.
    QCOMPARE(CommonDialog::startFolder(), picturesFolder ? pictures : home.path());
    // The side lists the computer, home and the pictures folder when there is one.
    QStringList expectedPlaces = {QString(), home.path()};
    if (picturesFolder)
        expectedPlaces << pictures;
    QCOMPARE(places, expectedPlaces);
}

// Inspects the open dialog from within. Findings are gathered in two texts, one for English words
// and one for other faults, and judged after the dialog has closed, so that a single run reports
// them together.
void TestCounting::dialogIsArabicAndReadsRightToLeft() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder, a photo named by digits and one by Arabic letters, with a
    // long date beside a long size.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("رحلة")));
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QString digits = folder.filePath(QStringLiteral("2024.png"));
    QVERIFY(photo.save(digits, "PNG"));
    QVERIFY(photo.save(folder.filePath(QStringLiteral("قطتي.bmp")), "BMP"));
    QVERIFY(photo.save(
        folder.filePath(QStringLiteral("the whole family at the seaside, summer holiday.jpeg")),
        "JPEG"));

    Screen screen;
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    QStringList english;
    QString failure;
    bool answered = false;
    screen.answers.dialog = [&](QFileDialog *dialog) {
        // The checks below wait and process events, during which this handler might be called
        // again for the same dialog. Such a call returns at once, leaving the first to finish.
        if (std::exchange(answered, true))
            return;
        // Closed whatever the checks find.
        const auto closing = qScopeGuard([dialog] { dialog->reject(); });
        dialog->setDirectory(folder.path());
        auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details);
        // The list shows the details, every column of them.
        QVERIFY(details->isVisible());
        const QModelIndex root = details->rootIndex();
        // Four entries were made above, the folder and three photos. The root is asked for anew
        // each time, because it changes when the folder has been read.
        QTRY_COMPARE_WITH_TIMEOUT(details->model()->rowCount(details->rootIndex()), 4, 5000);
        QAbstractItemModel *model = details->model();
        // Sizes and dates come in the background.
        const auto datesShown = [&] {
            // Column 3 holds the date. Fewer than six characters cannot be a full date, so a row
            // with such a text is still waiting for its details.
            for (int row = 0; row < model->rowCount(root); ++row)
                if (model->index(row, 3, root).data().toString().size() < 6)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(datesShown(), 5000);
        QTest::qWait(200);
        auto *delegate = dynamic_cast<FileListDelegate *>(details->itemDelegate());
        QVERIFY(delegate);
        // Gives the text as the delegate would draw it, not as the model holds it. The marks for
        // the direction of reading are added at that point and would not be found in the model.
        const auto shown = [&](int row, int column) {
            QStyleOptionViewItem option;
            option.initFrom(details);
            const QModelIndex index = model->index(row, column, details->rootIndex());
            delegate->initStyleOption(&option, index);
            return option.text;
        };
        QHeaderView *header = details->header();
        int columnsWidth = 0;
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
            const QString name = model->index(row, 0, root).data().toString();
            const bool isFolder = name == QStringLiteral("رحلة");
            // Sizes in Arabic, the number first; dates in digits, left to
            // right; names and kinds each in the direction of their first
            // letter.
            const QString size = shown(row, 1);
            if (!(isFolder && size.isEmpty()) &&
                (!size.startsWith(QChar(0x2067)) || !size.endsWith(QChar(0x2069)) ||
                 size.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))))
                failure += QStringLiteral("%1 of size %2\n").arg(name, size);
            // U+2066 opens a left-to-right stretch, which keeps day, month and year from being
            // turned round in the Arabic list.
            const QString date = shown(row, 3);
            if (!date.startsWith(QChar(0x2066)) || !date.endsWith(QChar(0x2069)) ||
                date.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                failure += QStringLiteral("%1 of date %2\n").arg(name, date);
            // U+2068 lets the first strong letter decide: 2024.png then reads left to right and
            // the Arabic names right to left within the same column.
            for (const int column : {0, 2})
                if (!shown(row, column).startsWith(QChar(0x2068)))
                    failure += QStringLiteral("%1 [%2]: %3\n")
                                   .arg(name)
                                   .arg(column)
                                   .arg(shown(row, column));
            // The kind is Arabic.
            const QString kind = model->index(row, 2, root).data().toString();
            if (isFolder ? kind != QStringLiteral("مجلد")
                         : !kind.startsWith(QStringLiteral("ملف ")))
                failure += QStringLiteral("%1 is of kind %2\n").arg(name, kind);
            // No column cut: each is as wide as its widest text.
            for (int column = 1; column < header->count(); ++column) {
                QStyleOptionViewItem option;
                option.initFrom(details);
                const QModelIndex index = model->index(row, column, root);
                const int needed = delegate->sizeHint(option, index).width();
                if (header->sectionSize(column) < needed)
                    failure += QStringLiteral("%1: column %2 is %3 wide for %4\n")
                                   .arg(name)
                                   .arg(column)
                                   .arg(header->sectionSize(column))
                                   .arg(needed);
            }
        }
        for (int column = 0; column < header->count(); ++column) {
            // The widths are added up to be compared with the list's visible width. A sum beyond
            // that would put a column out of sight.
            columnsWidth += header->sectionSize(column);
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            if (title.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                english << title;
        }
        // The columns fit the list: nothing lies beyond its right or left.
        if (columnsWidth > details->viewport()->width())
            failure += QStringLiteral("columns %1 wide in a list of %2\n")
                           .arg(columnsWidth)
                           .arg(details->viewport()->width());
        // The name of the folder shown at the side and the captions: no
        // English words (the filter's description is the design's own).
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().contains(u'&'))
                failure += QStringLiteral("an underline in %1\n").arg(label->text());
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible() &&
                label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                english << label->text();
        // Two Latin letters in a row count as a word, so a single letter in a caption is let
        // through. Buttons are checked for their tips as well, since most of the dialog's buttons
        // may show just an icon.
        const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            for (const QString &text : {button->text(), button->toolTip()})
                if (button->isVisible() && text.contains(word))
                    english << text;
        // The list's menu too.
        for (const QAction *action : dialog->findChildren<QAction *>())
            if (action->text().contains(word))
                english << action->text();
        if (auto *side = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"))) {
            for (int row = 0; row < side->model()->rowCount(); ++row) {
                QStyleOptionViewItem option;
                option.initFrom(side);
                const QModelIndex index = side->model()->index(row, 0);
                // The side's delegate is a styled one whose drawing text we
                // read as it paints it: its initStyleOption, reached through a
                // member pointer (a virtual call, so the delegate's own).
                struct Reader : QStyledItemDelegate {
                    static auto initializer() { return &Reader::initStyleOption; }
                };
                // The cast gives null for a delegate of another kind, and the check after it then
                // stops the handler before the member call is made. Reader itself is never
                // created; it only lends its access to the protected function.
                const auto *delegate = qobject_cast<QStyledItemDelegate *>(side->itemDelegate());
                QVERIFY(delegate);
                (delegate->*Reader::initializer())(&option, index);
                if (option.text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                    english << option.text;
                // Each place's name whole beside its icon.
                const int needed =
                    side->fontMetrics().horizontalAdvance(option.text) + side->iconSize().width();
                if (side->viewport()->width() < needed)
                    failure += QStringLiteral("the side is %1 wide for %2\n")
                                   .arg(side->viewport()->width())
                                   .arg(option.text);
            }
        } else {
            failure += QStringLiteral("no side list\n");
        }
        // A typed path reads left to right.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // File paths have their slashes and Latin names in left-to-right order, so this box goes
        // against the direction of the rest of the dialog.
        QCOMPARE(name->layoutDirection(), Qt::LeftToRight);
        // The dialog is wide enough for its columns, on a screen with room.
        if (dialog->width() < std::min(CommonDialog::kWidth * 9 / 10,
                                       dialog->screen()->availableSize().width() * 8 / 10))
            failure += QStringLiteral("a dialog %1 wide\n").arg(dialog->width());
    };
    screen.form->pickPicture();
    // A failed check inside the handler ends the handler only, and the guard there has closed the
    // dialog by then. The gathered texts are therefore looked at here, on the level of the test.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(english.isEmpty(), qPrintable(english.join(u'|')));
}

// The units go up by 1024. Bytes are shown as a whole number and larger units with two decimals:
// 8325 / 1024 = 8.1299 is shown as 8.13, and 4718592 / 1048576 as 4.50.
void TestCounting::fileSizesInArabic_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown"); // between the isolate marks
    QTest::addRow("empty") << qint64(0) << "0 بايت";
    QTest::addRow("a byte short of a kilobyte") << qint64(1023) << "1023 بايت";
    QTest::addRow("a kilobyte") << qint64(1024) << "1.00 كيلوبايت";
    QTest::addRow("8.13 kilobytes") << qint64(8325) << "8.13 كيلوبايت";
    QTest::addRow("a camera's photo") << qint64(4718592) << "4.50 ميغابايت";
    // The first factor is made a qint64 so that the whole product is: 3 * 1024 * 1024 * 1024 =
    // 3221225472 does not fit in a 32-bit int.
    QTest::addRow("a film") << qint64(3) * 1024 * 1024 * 1024 << "3.00 غيغابايت";
    // There is no unit above this one, so the number itself grows to 2048 instead of passing on to
    // a larger unit.
    QTest::addRow("beyond the largest unit")
        << qint64(2048) * 1024 * 1024 * 1024 * 1024 << "2048.00 تيرابايت";
}

void TestCounting::fileSizesInArabic() {
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(FileListDelegate::sizeText(bytes), QChar(0x2067) + shown + QChar(0x2069));
}

// Runs with real time and real timers, as it is about two things going on at once: the count,
// which must keep its two seconds, and the read of a large photo on another thread.
void TestCounting::countGoesOnWhileAPictureLoads() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString slow = folder.filePath(QStringLiteral("big photo.jpeg"));
    putFile(slow, slowPhoto());

    Screen screen;
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    QCOMPARE(screen.form->cursor().shape(), Qt::ArrowCursor);
    // The numbers as they come, and whether the picture was loading then.
    QList<std::pair<QString, bool>> shown;
    // Noted inside the change itself, so the flag tells whether the picture was loading at the
    // moment the number appeared and not when the test looked.
    connect(screen.label(1), &CaptionLabel::change, [&] {
        shown.append({screen.label(1)->caption(), TestSeam::loadingPicture(*screen.form)});
    });
    screen.setBoxes(QStringLiteral("1"), QStringLiteral("50"));
    QVERIFY(!screen.pressStart().seen);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 2 * counting::kCountIntervalMs);
    // The photo is chosen late in a step, so that the next number falls due
    // while it is read.
    QTest::qWait(counting::kCountIntervalMs * 3 / 4);

    // The screen's thread is never held up for long while the file is read:
    // a timer of 10 ms keeps its pace.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(10);
    // restart() returns the time since the last tick and begins anew, so the largest value is the
    // longest spell in which this thread handled no timer.
    connect(&probe, &QTimer::timeout,
            [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

    screen.answers.dialog = choose(slow);
    QElapsedTimer loading;
    loading.start();
    screen.form->pickPicture();
    // Shows that pickPicture came back before the photo was ready; without this the measurement
    // below could pass on a file that was read at once.
    QVERIFY(TestSeam::loadingPicture(*screen.form));
    // The pointer says that something is loading, over the whole screen.
    QCOMPARE(screen.form->cursor().shape(), Qt::BusyCursor);
    // A cell has no pointer of its own and takes over the one set on the screen, so the child sees
    // it over the grid too.
    QCOMPARE(screen.cell(0)->cursor().shape(), Qt::BusyCursor);
    QVERIFY(!screen.image(5)->hasPicture());
    // Started only now, so that the time spent in the file dialog is not counted as a gap.
    sinceTick.start();
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*screen.form), 60000);
    probe.stop();
    qInfo("loading took %lld ms, the longest gap between ticks %lld ms", loading.elapsed(),
          longestGap);
    // Bounded generously for a busy machine; a read on the screen's thread
    // would hold it for the whole load.
    QVERIFY2(longestGap < 400, qPrintable(QString::number(longestGap)));
    // The count went on, on time, while the photo was read.
    QVERIFY2(shown.size() >= 2 && shown.at(1).second, qPrintable(QString::number(shown.size())));
    QCOMPARE(shown.at(1).first, QStringLiteral(" 2"));

    QVERIFY2(screen.answers.boxes.isEmpty(), qPrintable(screen.answers.boxes.value(0).text));
    QVERIFY(screen.image(5)->hasPicture());
    QCOMPARE(screen.form->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(screen.timer(1)->isActive());
}

// A new choice gives up the picture still on its way, even when the new choice itself is refused.
// In the last two rows the screen therefore ends without a picture, and the slow photo must not
// fill the gap.
void TestCounting::newChoiceReplacesAPictureStillLoading_data() {
    QTest::addColumn<QString>("second");  // the file chosen while the first loads
    QTest::addColumn<QString>("message"); // what the second choice says, if anything
    QTest::addColumn<bool>("shown");      // whether the second picture is shown
    QTest::addRow("a picture") << "small.bmp" << QString() << true;
    QTest::addRow("a name that is no picture's")
        << "notes.txt" << CountingScreen::kNotAPictureName << false;
    QTest::addRow("a file that is no picture")
        << "broken.gif" << CountingScreen::kPictureDamaged << false;
}

void TestCounting::newChoiceReplacesAPictureStillLoading() {
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(bool, shown);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString slow = folder.filePath(QStringLiteral("big.jpg"));
    putFile(slow, slowPhoto());
    QImage small(16, 12, QImage::Format_RGB32);
    small.fill(Qt::green);
    QVERIFY(small.save(folder.filePath(QStringLiteral("small.bmp")), "BMP"));
    putFile(folder.filePath(QStringLiteral("notes.txt")), QByteArray("some words"));
    putFile(folder.filePath(QStringLiteral("broken.gif")), QByteArray("GIF89a and no more"));

    Screen screen;
    screen.answers.dialog = choose(slow);
    screen.form->pickPicture();
    QVERIFY(TestSeam::loadingPicture(*screen.form));
    screen.answers.dialog = choose(folder.filePath(second));
    screen.form->pickPicture();
    // A refused name is answered at once, while a file that is no picture is answered after it has
    // been read, so there may be one message by now or none.
    QVERIFY(screen.answers.boxes.size() <= 1);
    // Both reads must have ended before the result is judged. The slow photo may be decoded to its
    // end, and what it sends then has to be dropped.
    waitForReadsToEnd();
    QTest::qWait(200);

    // The slow photo never arrives: only the second choice is answered.
    QCOMPARE(screen.answers.boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(screen.answers.boxes.at(0).text, message);
    QCOMPARE(screen.image(5)->hasPicture(), shown);
    if (shown)
        QCOMPARE(screen.image(5)->picture().render({4, 4}).toImage().pixelColor(2, 2),
                 QColor(Qt::green));
    // Giving up the first read must not leave the screen marked as loading or the pointer busy.
    QVERIFY(!TestSeam::loadingPicture(*screen.form));
    QCOMPARE(screen.form->cursor().shape(), Qt::ArrowCursor);
}

void TestCounting::pictureReadWhileTheDialogIsOpenWaitsForIt() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString slow = folder.filePath(QStringLiteral("big.jpg"));
    putFile(slow, slowPhoto());

    Screen screen;
    screen.answers.dialog = choose(slow);
    screen.form->pickPicture();
    QVERIFY(TestSeam::loadingPicture(*screen.form));
    // The dialog is opened again and stays open until the photo is read; it
    // is not shown over the open dialog, and the cancel then shows it.
    bool hadPictureWhileOpen = true;
    // Lets the checks run once, even if the handler is called again while it waits.
    bool answered = false;
    screen.answers.dialog = [&](QFileDialog *dialog) {
        if (std::exchange(answered, true))
            return;
        // The pool is waited for first, which blocks this thread, and then events are processed,
        // so the finished photo reaches the screen while the dialog is still open. The flag
        // outside starts as true, so a handler that did not run would fail the test.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(200);
        hadPictureWhileOpen = screen.image(5)->hasPicture();
        dialog->reject();
    };
    screen.form->pickPicture();
    QVERIFY(!hadPictureWhileOpen);
    QVERIFY(screen.answers.boxes.isEmpty());
    QVERIFY(screen.image(5)->hasPicture());
    // The photo held back is complete once the dialog has been cancelled; no further waiting is
    // needed after pickPicture returns.
    QVERIFY(!TestSeam::loadingPicture(*screen.form));
    QCOMPARE(screen.form->cursor().shape(), Qt::ArrowCursor);
}

// A good photo could appear on a screen that has been left, and a damaged one could raise a
// message over the menu. Both are tried with the screen only hidden and with the screen deleted.
void TestCounting::nothingArrivesAfterTheScreenIsGone_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("destroyed"); // as the menu does, or only left
    QTest::addRow("a photo, screen left") << slowPhoto() << false;
    QTest::addRow("a photo, screen destroyed") << slowPhoto() << true;
    // A damaged photo is refused with a message once it is read.
    const QByteArray damaged = slowDamagedPhoto();
    if (pictureloader::decodePicture(damaged).refusal != pictureloader::Refusal::Damaged)
        qFatal("the damaged photo is not refused as damaged");
    QTest::addRow("a damaged photo, screen left") << damaged << false;
    QTest::addRow("a damaged photo, screen destroyed") << damaged << true;
}

void TestCounting::nothingArrivesAfterTheScreenIsGone() {
    QFETCH(QByteArray, data);
    QFETCH(bool, destroyed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    putFile(path, data);

    Screen screen;
    // These pointers become null when their objects are deleted, so they can be asked afterwards.
    // The plain pointer own is used only in the rows where the screen still lives.
    QPointer<CountingScreen> form = screen.form.get();
    ImageBox *own = screen.image(5);
    QPointer<ImageBox> ownAlive = own;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    screen.answers.dialog = choose(path);
    form->pickPicture();
    QVERIFY(TestSeam::loadingPicture(*form));
    // The back button, while the file is still being read.
    QTest::mouseClick(screen.get<QWidget>(QStringLiteral("Command4")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(!TestSeam::loadingPicture(*form));
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    if (destroyed)
        screen.form.reset();
    // Makes sure that the read is really still going on. Had it ended already, nothing could
    // arrive late and the test would prove nothing.
    QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);
    waitForReadsToEnd();
    QTest::qWait(300);

    QVERIFY2(screen.answers.boxes.isEmpty(), qPrintable(screen.answers.boxes.value(0).text));
    // Looks through the open windows too, in case a message box is on show that was not recorded
    // among the answers.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QMessageBox *>(window), "a message after the screen had gone");
    QCOMPARE(form.isNull(), destroyed);
    QCOMPARE(ownAlive.isNull(), destroyed);
    if (!destroyed)
        QVERIFY(!own->hasPicture());
}

void TestCounting::captionsFit() {
    Screen screen;
    auto *personal = screen.get<QLabel>(QStringLiteral("Label6"));
    QCOMPARE(personal->text(), QStringLiteral("صورة شخصية"));
    // The width of the text is compared with the inside of the label, its frame and margins taken
    // off, since that is where the caption is drawn.
    QVERIFY2(QFontMetrics(personal->font()).horizontalAdvance(personal->text()) <=
                 personal->contentsRect().width(),
             qPrintable(QString::number(personal->font().pixelSize())));
    // The numeral never wraps, not even at its leading blank; it has the
    // design's size while it fits and shrinks where it would be cut off.
    QVERIFY(!screen.label(1)->wordWrap());
    QCOMPARE(screen.label(1)->font().pixelSize(), pointsToPixels(120));
    // From short to long: -1e17 is written out with 18 digits and its sign. Each is a valid start
    // below or at 50, so one step is enough to put it on show.
    for (const char *start : {"50", "12.5", "-100", "-1e17"}) {
        screen.setBoxes(QLatin1String(start), QStringLiteral("50"));
        QVERIFY(!screen.pressStart().seen);
        screen.form->showNextNumber();
        const CaptionLabel *numeral = screen.label(1);
        QVERIFY2(QFontMetrics(numeral->font()).horizontalAdvance(numeral->caption()) <=
                     numeral->width(),
                 start);
        // Compares the letters and not the pointers. Only the short numeral has to keep the full
        // size; for the others it is enough that they fit.
        if (qstrcmp(start, "50") == 0)
            QCOMPARE(numeral->font().pixelSize(), pointsToPixels(120));
    }
    QCOMPARE(screen.label(2)->font().pixelSize(), pointsToPixels(48));
}

// The picture choice's controls overlap none of one another, so that each
// shows whole (the own picture's caption with all of its dots, which the
// captions' test finds inside its box); the option buttons' circles show on
// the screen as each button draws itself alone.
void TestCounting::pictureChoiceShowsWhole() {
    Screen screen;
    screen.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen.form.get()));
    // The order matters below: entry 0 is the caption and entry 1 the picture button, and the four
    // option buttons follow.
    QList<QWidget *> controls{screen.get<QLabel>(QStringLiteral("Label6")),
                              screen.get<QPushButton>(QStringLiteral("Command2"))};
    for (int n = 4; n <= 7; ++n)
        controls << screen.option(n);
    // Each pair is looked at once, 15 pairs for the six controls. Geometries can be compared
    // directly only between controls that share a parent.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                     qPrintable(controls[i]->objectName() + u' ' + controls[j]->objectName()));
    // Moved down to clear the caption, the picture button stays inside the
    // choice panel's border (5 pixels wide).
    const QWidget *panel = screen.get<QWidget>(QStringLiteral("Shape4"));
    QVERIFY(panel->geometry().adjusted(5, 5, -5, -5).contains(controls[1]->geometry()));
    // Both pictures are brought to the same format without transparency, so that the comparison is
    // about visible colours alone.
    const QImage window = screen.form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Grabbed images are measured in device pixels and widget positions are not, so the position
    // is multiplied by this ratio before the piece is cut out. The size comes from the button's
    // own image, which is in device pixels already.
    const qreal ratio = window.devicePixelRatio();
    for (int n = 4; n <= 7; ++n) {
        QRadioButton *option = screen.option(n);
        const QImage alone = option->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect place(option->mapTo(screen.form.get(), QPoint(0, 0)) * ratio, alone.size());
        // Equal images mean that nothing else in the window is drawn over the button, not even a
        // neighbour's edge or background.
        QVERIFY2(window.copy(place) == alone, qPrintable(option->objectName()));
    }
}

// Supplies main() with a QApplication; the moc output follows because the test class is defined in
// this source file.
QTEST_MAIN(TestCounting)
#include "test_counting.moc"
