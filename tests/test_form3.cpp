/*
 * Drives the multiplication table screen with clicks and drops, then checks captions, visibility,
 * enabled state, geometry and an ordered log of what its player was asked to do. Every test on the
 * screen builds its own OpenForm3, so no chosen table, answer or log entry carries over. Functions
 * ending in _data supply rows to the test of the same name, which runs once per row. Since the log
 * keeps growing, tests clear it after setup steps, or account for what those steps left in it.
 */
#include "board.h"
#include "captionlabel.h"
#include "form3.h"
#include "look.h"
#include "numberboard.h"
#include "picturebutton.h"
#include "shape.h"
#include "sound/mediaplayer.h"
#include "testsupport.h"
#include "twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <cstdlib>

#include <memory>

namespace {

// The escaped backslash is one character, so the expected name is a backslash followed by 2.mp3.
// The log is compared as exact text, so these must equal what the played signal carries.
const QString kRight = QStringLiteral("\\2.mp3");
const QString kWrong = QStringLiteral("\\4.mp3");

// Form3 opened as the menu opens it, with what its player was asked to do.
struct OpenForm3 {
    // Built without a parent, so this pointer is the only owner and the form goes away with the
    // struct at the end of each test.
    std::unique_ptr<Form3> form = std::make_unique<Form3>(nullptr);
    QStringList requests; // cue names, and "stop"
    OpenForm3() {
        // Connected before show(), so anything requested while the form opens is logged too. The
        // lambdas hold this, so the struct must stay where it was built; the tests keep it as a
        // local.
        QObject::connect(form->MediaPlayer1, &MediaPlayer::played, form.get(),
                         [this](const QString &name) { requests << name; });
        QObject::connect(form->MediaPlayer1, &MediaPlayer::stopped, form.get(),
                         [this] { requests << QStringLiteral("stop"); });
        form->show();
    }
    // Slots and board tiles live in the same Label2 array; board translates a row or a number into
    // an index.
    BoardLabel *slot(int row) const { return form->Label2[board::slotOfRow(row)]; }
    // Rows count from 1 and the products begin at index 3, so row 1 is Label[3] and row 10 is
    // Label[12].
    CaptionLabel *product(int row) const { return form->Label[row + 2]; }
    BoardLabel *tile(int number) const { return form->Label2[board::tileOfNumber(number)]; }
    // Clicks the option, then clears the log, because choosing a table itself requests a stop.
    // Tests that check that stop click the option directly instead.
    void choose(int table) {
        form->Option[table]->click();
        requests.clear();
    }
};

} // namespace

// QTest runs the private slots in declaration order, with initTestCase first and once; the _data
// slots are not tests of their own.
class TestForm3 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void opensWithNoTableChosen();
    void controlsStandWhereDesigned();
    void choosingATableFillsTheRows_data();
    void choosingATableFillsTheRows();
    void answers_data();
    void answers();
    void dropsThatAreNotTaken_data();
    void dropsThatAreNotTaken();
    void choosingAnotherTableEmptiesTheSlotsSilently();
    void checkBoxShowsAndHidesTheProducts();
    void tableChosenWhileProductsShown();
    void backLeavesTheScreen();
};

// Applied before any form is built, since fonts and style decide the size hints, pixel sizes and
// colours compared below.
void TestForm3::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestForm3::opensWithNoTableChosen() {
    OpenForm3 f;
    for (int n = 1; n <= 10; ++n)
        QVERIFY(!f.form->Option[n]->isChecked());
    QVERIFY(!f.form->Check1->isChecked());
    for (int row = 1; row <= 10; ++row) {
        // Each row has two boxes: row 3 uses Text[5] and Text[6]. Once a table is chosen, the odd
        // one holds the table and the even one the row number.
        QVERIFY(f.form->Text[2 * row - 1]->text().isEmpty());
        QVERIFY(f.form->Text[2 * row]->text().isEmpty());
        QVERIFY(!f.form->Text[2 * row]->isEnabled());
        QCOMPARE(f.slot(row)->caption(), QString());
        QVERIFY(!f.slot(row)->isEnabled());
        QVERIFY(f.slot(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString());
        // isHidden() shows that the label itself was hidden; !isVisible() would also hold if only
        // its window were not on screen.
        QVERIFY(f.product(row)->isHidden());
    }
    // Before a table is chosen no slot takes a drop.
    QVERIFY(!dropText(f.slot(3), QStringLiteral("18")).dropped);
    QCOMPARE(f.slot(3)->caption(), QString());
    // Neither opening the form nor the refused drop requests anything, not even a stop.
    QVERIFY(f.requests.isEmpty());
}

// Expected places are in twips, 1/1440 inch, and pass through the conversion helpers before being
// compared in pixels.
void TestForm3::controlsStandWhereDesigned() {
    OpenForm3 f;
    Form3 &form = *f.form;
    QCOMPARE(form.size(), twipsSize(12435, 9690));
    // Each option holds its caption whole: it keeps its design place's right
    // edge (its circle) and middle, grows no smaller than the place and stays
    // inside the window (the last one reaches a pixel past the strip's left
    // end), meeting the option at its left at most in their edge column (the
    // caption's ink keeps off a control's edge).
    const std::array<std::pair<int, int>, 10> optionPlaces{{{11160, 975},
                                                            {9960, 975},
                                                            {8760, 975},
                                                            {7440, 975},
                                                            {6240, 975},
                                                            {5040, 975},
                                                            {3840, 975},
                                                            {2760, 975},
                                                            {1560, 975},
                                                            {240, 1095}}};
    // Options run from right to left: option 1 starts at 11160 and option 10 at 240. The array
    // counts from 0, hence n - 1.
    for (int n = 1; n <= 10; ++n) {
        const QRect place =
            twipsRect(optionPlaces[n - 1].first, 240, optionPlaces[n - 1].second, 495);
        const QRect option = form.Option[n]->geometry();
        QVERIFY2(option.contains(place), qPrintable(form.Option[n]->objectName()));
        QCOMPARE(option.right(), place.right());
        // One pixel of slack, because integer centres can round differently when the option is
        // taller than its place.
        QVERIFY(std::abs(option.center().y() - place.center().y()) <= 1);
        QVERIFY(option.width() >= form.Option[n]->sizeHint().width());
        QVERIFY(option.height() >= form.Option[n]->sizeHint().height());
        QVERIFY(form.rect().contains(option));
        // Option n + 1 is the left neighbour, and option 10 has none. right() is the last column
        // inside a rectangle, so >= allows one shared column: with a neighbour ending at 100, a
        // left edge of 100 passes and 99 fails.
        if (n < 10)
            QVERIFY2(option.left() >= form.Option[n + 1]->geometry().right(),
                     qPrintable(form.Option[n]->objectName()));
    }
    QCOMPARE(form.Option[10]->text(), QStringLiteral("جدول 10"));
    QCOMPARE(form.Option[7]->font().pixelSize(), pointsToPixels(12));
    QCOMPARE(form.Option[7]->palette().color(QPalette::Window), look::kPanelColour);
    QCOMPARE(form.Option[7]->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The check box keeps its right edge, top and height; it is wide enough
    // for its caption, and never reaches the board's frame.
    const QRect check = twipsRect(8040, 960, 1215, 375);
    QCOMPARE(form.Check1->geometry().right(), check.right());
    QCOMPARE(form.Check1->geometry().top(), check.top());
    QCOMPARE(form.Check1->height(), check.height());
    QVERIFY(form.Check1->width() >= check.width());
    QVERIFY(form.Check1->width() >= form.Check1->sizeHint().width());
    // The box can only widen to the left. The frame ends at 120 + 7335 = 7455 and the design place
    // starts at 8040, which leaves 585 twips to grow into.
    QVERIFY(form.Check1->x() > twipsRect(120, 960, 7335, 8535).right());
    QCOMPARE(form.Check1->text(), QStringLiteral("إظهار الناتج"));

    QCOMPARE(form.Text[1]->geometry(), twipsRect(11520, 1440, 735, 615));
    QCOMPARE(form.Text[2]->geometry(), twipsRect(9960, 1440, 735, 615));
    // Rows are 720 twips apart, so row 10 sits nine steps below row 1, at 1440 + 6480 = 7920.
    QCOMPARE(form.Text[20]->geometry(), twipsRect(9960, 1440 + 9 * 720, 735, 615));
    QCOMPARE(form.Text[5]->font().pixelSize(), pointsToPixels(20.25));
    QCOMPARE(form.Text[5]->alignment(), Qt::AlignCenter);
    QCOMPARE(form.Label1[0]->text(), QStringLiteral("×"));
    QCOMPARE(form.Label1[0]->geometry(), twipsRect(10800, 1320, 495, 615));
    // Label1 counts from 0, unlike Text: index 2 stands one row step below index 0, and index 19
    // is the equals sign of row 10.
    QCOMPARE(form.Label1[2]->geometry(), twipsRect(10800, 2040, 495, 495));
    QCOMPARE(form.Label1[19]->text(), QStringLiteral("="));
    QCOMPARE(form.Label1[19]->geometry(), twipsRect(9240, 1320 + 9 * 720, 495, 855));
    QCOMPARE(form.Label1[19]->font().pixelSize(), pointsToPixels(26.25));

    for (int row = 1; row <= 10; ++row) {
        // Slot and product of a row share one place, so showing one means hiding the other.
        const QRect place = twipsRect(8160, 1440 + 720 * (row - 1), 975, 615);
        QCOMPARE(f.slot(row)->geometry(), place);
        QCOMPARE(f.product(row)->geometry(), place);
    }
    QCOMPARE(f.product(1)->objectName(), QStringLiteral("Label3"));
    QCOMPARE(f.product(10)->objectName(), QStringLiteral("Label12"));
    QCOMPARE(f.product(4)->font().pixelSize(), pointsToPixels(20.25));
    QCOMPARE(f.product(4)->palette().color(QPalette::Window), look::kSlotColour);
    // The board stands from X0 = 6720, Y0 = 1080.
    QCOMPARE(f.tile(1)->geometry(), twipsRect(6720, 1080, 615, 735));
    // Tile 100 is the corner opposite tile 1: 6480 twips to the left and nine steps of 840 down.
    QCOMPARE(f.tile(100)->geometry(), twipsRect(240, 1080 + 9 * 840, 615, 735));

    QCOMPARE(form.Shape1->geometry(), twipsRect(120, 960, 7335, 8535));
    QCOMPARE(form.Shape1->design().borderWidth, 5);
    QVERIFY(!form.Shape1->design().fill.isValid());
    QCOMPARE(form.Shape2->geometry(), twipsRect(120, 120, 12255, 735));
    QCOMPARE(form.Shape3->geometry(), twipsRect(9000, 8640, 2295, 975));
    QCOMPARE(form.Shape3->design().borderWidth, 3);
}

// The products are written out rather than computed, so the expectation does not depend on a
// multiplication in the test. Tables 1 and 10 are the ends of the range.
void TestForm3::choosingATableFillsTheRows_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QStringList>("products");
    QTest::addRow("table 7") << 7 << QStringList{"7",  "14", "21", "28", "35",
                                                 "42", "49", "56", "63", "70"};
    QTest::addRow("table 1") << 1 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QTest::addRow("table 10") << 10 << QStringList{"10", "20", "30", "40", "50",
                                                   "60", "70", "80", "90", "100"};
}

void TestForm3::choosingATableFillsTheRows() {
    QFETCH(int, table);
    QFETCH(QStringList, products);
    OpenForm3 f;
    // mouseClick sends press and release events to the middle of the option, so it also shows that
    // the option reacts there, which click() would not.
    QTest::mouseClick(f.form->Option[table], Qt::LeftButton);
    QVERIFY(f.form->Option[table]->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QCOMPARE(f.form->Text[2 * row - 1]->text(), QString::number(table));
        QCOMPARE(f.form->Text[2 * row]->text(), QString::number(row));
        QCOMPARE(f.product(row)->caption(), products[row - 1]);
        // The products are filled in while still hidden, so ticking the check box later only has
        // to swap what is shown.
        QVERIFY(f.product(row)->isHidden());
        QVERIFY(f.slot(row)->isEnabled());
        QCOMPARE(f.slot(row)->caption(), QString());
    }
    // Emptying slots that were already empty requests nothing but the stop.
    QCOMPARE(f.requests, QStringList{QStringLiteral("stop")});
}

// drops are made in order on one slot; left is its caption after the last one, and cues is the
// whole log across them all.
void TestForm3::answers_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("cues");

    QTest::addRow("right stays") << 6 << 3 << QStringList{"18"} << "18" << QStringList{kRight};
    // A wrong answer sounds once and is emptied; the emptied slot is no answer.
    QTest::addRow("wrong is emptied") << 6 << 3 << QStringList{"19"} << "" << QStringList{kWrong};
    // An answer can be dropped over an earlier one: 18 sounds right, then 19 sounds wrong and
    // leaves the slot empty, not back at 18.
    QTest::addRow("wrong after right")
        << 6 << 3 << QStringList{"18", "19"} << "" << QStringList{kRight, kWrong};
    // The second 18 is taken but leaves the caption as it was, so no second cue follows.
    QTest::addRow("same number again")
        << 6 << 3 << QStringList{"18", "18"} << "18" << QStringList{kRight};
    // Here the slot was emptied in between, so the second 19 is a new answer and sounds again.
    QTest::addRow("wrong twice") << 6 << 3 << QStringList{"19", "19"} << ""
                                 << QStringList{kWrong, kWrong};
    // Answers are matched as text, not as numbers: a trailing blank or a leading zero makes 18
    // wrong.
    QTest::addRow("trailing blank") << 6 << 3 << QStringList{"18 "} << "" << QStringList{kWrong};
    QTest::addRow("leading zero") << 6 << 3 << QStringList{"018"} << "" << QStringList{kWrong};
    // 18 is 6 × 3, but row 4 wants 6 × 4 = 24.
    QTest::addRow("fits another row") << 6 << 4 << QStringList{"18"} << "" << QStringList{kWrong};
    QTest::addRow("row 10 of table 10")
        << 10 << 10 << QStringList{"100"} << "100" << QStringList{kRight};
    QTest::addRow("row 1") << 7 << 1 << QStringList{"7"} << "7" << QStringList{kRight};
    // The drop is accepted, yet an empty slot counts as no answer and neither cue sounds.
    QTest::addRow("empty text") << 6 << 3 << QStringList{""} << "" << QStringList{};
}

void TestForm3::answers() {
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(QStringList, drops);
    QFETCH(QString, left);
    QFETCH(QStringList, cues);
    OpenForm3 f;
    f.choose(table);
    // Being taken and being right are separate: wrong answers must be accepted as drops too, and
    // are judged afterwards.
    for (const QString &text : drops)
        QVERIFY(dropText(f.slot(row), text).dropped);
    QCOMPARE(f.slot(row)->caption(), left);
    QCOMPARE(f.requests, cues);
    // Only the slot dropped on changed.
    for (int other = 1; other <= 10; ++other)
        if (other != row)
            QCOMPARE(f.slot(other)->caption(), QString());
}

// element indexes Label2 directly, so one column can name either a slot (102) or a tile (tile 1 is
// index 0).
void TestForm3::dropsThatAreNotTaken_data() {
    QTest::addColumn<bool>("tableChosen");
    QTest::addColumn<bool>("productsShown");
    QTest::addColumn<int>("element");
    QTest::addRow("slot before a table") << false << false << 102;
    QTest::addRow("slot while products shown") << true << true << 102;
    QTest::addRow("tile 18") << true << false << board::tileOfNumber(18);
    QTest::addRow("tile 1") << true << false << 0;
}

void TestForm3::dropsThatAreNotTaken() {
    QFETCH(bool, tableChosen);
    QFETCH(bool, productsShown);
    QFETCH(int, element);
    OpenForm3 f;
    if (tableChosen)
        f.choose(6);
    // Ticked after choose() has cleared the log, so the empty log at the end also shows that the
    // check box requests nothing.
    if (productsShown)
        f.form->Check1->click();
    BoardLabel *target = f.form->Label2[element];
    // Kept for comparison because a refused drop must leave the caption as it was, whatever it
    // was.
    const QString before = target->caption();
    QVERIFY(!dropText(target, QStringLiteral("18")).dropped);
    QCOMPARE(target->caption(), before);
    QVERIFY(f.requests.isEmpty());
}

void TestForm3::choosingAnotherTableEmptiesTheSlotsSilently() {
    OpenForm3 f;
    f.choose(6);
    QVERIFY(dropText(f.slot(1), QStringLiteral("6")).dropped);
    QVERIFY(dropText(f.slot(3), QStringLiteral("18")).dropped);
    // Drops the two right-answer cues, so the log then holds only what the next choice causes.
    f.requests.clear();
    // Clicked directly, as choose() would wipe the stop being checked.
    f.form->Option[3]->click();
    // The emptied answers are no answers: no wrong-answer cue, only the stop.
    QCOMPARE(f.requests, QStringList{QStringLiteral("stop")});
    QCOMPARE(f.slot(1)->caption(), QString());
    QCOMPARE(f.slot(3)->caption(), QString());
    QCOMPARE(f.product(3)->caption(), QStringLiteral("9"));
    // The slot is judged by the new table: 3 × 3 = 9 is right where 18 was before.
    QVERIFY(dropText(f.slot(3), QStringLiteral("9")).dropped);
    // Only the last entry is compared, because the stop from choosing table 3 is still in the log.
    QCOMPARE(f.requests.last(), kRight);
}

void TestForm3::checkBoxShowsAndHidesTheProducts() {
    OpenForm3 f;
    // Before any table: ten empty white boxes in place of the slots.
    QTest::mouseClick(f.form->Check1, Qt::LeftButton);
    QVERIFY(f.form->Check1->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.product(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString());
        QVERIFY(!f.slot(row)->isVisible());
    }
    f.form->Check1->click();
    f.choose(6);
    QVERIFY(dropText(f.slot(3), QStringLiteral("18")).dropped);
    f.form->Check1->click();
    QVERIFY(!f.slot(3)->isVisible());
    QVERIFY(f.product(3)->isVisible());
    // 6 × 3 gives the same text as the answer in the slot, so the visibility checks, not the
    // caption, tell which label is showing.
    QCOMPARE(f.product(3)->caption(), QStringLiteral("18"));
    f.form->Check1->click();
    // The slots come back with the answers they held.
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.slot(row)->isVisible());
        QVERIFY(f.product(row)->isHidden());
    }
    QCOMPARE(f.slot(3)->caption(), QStringLiteral("18"));
}

// The reverse order of the test above: ticking comes first, and choosing a table must neither
// untick the box nor bring the slots back.
void TestForm3::tableChosenWhileProductsShown() {
    OpenForm3 f;
    f.form->Check1->click();
    f.choose(8);
    QVERIFY(f.form->Check1->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.product(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString::number(8 * row));
        QVERIFY(!f.slot(row)->isVisible());
        // Enabled follows the table and visible follows the check box, so a slot is enabled here
        // even while hidden.
        QVERIFY(f.slot(row)->isEnabled());
    }
}

void TestForm3::backLeavesTheScreen() {
    OpenForm3 f;
    // The spy must exist before the click, because it records only signals emitted after it is
    // attached.
    QSignalSpy finished(f.form.get(), &QDialog::finished);
    QTest::mouseClick(f.form->Command3, Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    // The form can still be asked, since leaving the screen hides it while the unique_ptr keeps it
    // alive.
    QVERIFY(!f.form->isVisible());
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because a Q_OBJECT class declared in a .cpp file needs its generated code in the same file,
// below the class.
QTEST_MAIN(TestForm3)
#include "test_form3.moc"
