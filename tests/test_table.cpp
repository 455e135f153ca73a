/*
 * Drives the multiplication-table screen through its real widgets and checks what a player would
 * see and hear. A test builds its own OpenTable, which shows a fresh screen and logs in order what
 * the media player is asked for, then clicks, drops or taps and compares captions, visibility,
 * enabled state and that log. The central rule under test is that a slot in a row accepts just the
 * product of the chosen table and that row. The log is shared state within a test, so where it is
 * cleared decides what a later comparison covers.
 */
#include "board.h"
#include "captionlabel.h"
#include "controlarray.h"
#include "look.h"
#include "numberboard.h"
#include "picturebutton.h"
#include "shape.h"
#include "sound/mediaplayer.h"
#include "tablescreen.h"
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
#include <functional>
#include <memory>
#include <vector>

namespace {

// The doubled backslash is one character in the string, so the name compared starts with a single
// backslash. The log is compared by exact text, so these have to match what the played signal
// carries.
const QString kRight = QStringLiteral("\\2.mp3");
const QString kWrong = QStringLiteral("\\4.mp3");

// The table screen opened as the menu opens it, with what its player was
// asked to do. Its controls are reached by their names in the design.
struct OpenTable {
    // The form has no parent, so this pointer is its sole owner. It is declared ahead of the
    // constructor's work because control() searches it.
    std::unique_ptr<TableScreen> form = std::make_unique<TableScreen>(nullptr);
    QStringList requests; // cue names, and "stop"
    OpenTable() {
        // Both connections are made before show(), so a request made while the screen opens would
        // be logged too. The lambdas hold this, so an OpenTable has to stay where it was built;
        // the tests keep it as a local.
        auto *player = control<MediaPlayer>(QStringLiteral("MediaPlayer1"));
        QObject::connect(player, &MediaPlayer::played, form.get(),
                         [this](const QString &name) { requests << name; });
        QObject::connect(player, &MediaPlayer::stopped, form.get(),
                         [this] { requests << QStringLiteral("stop"); });
        form->show();
    }
    // The search goes through all descendants and needs both the name and the type to match. A
    // miss ends the whole test run through qFatal instead of failing one test, which is why
    // callers use the result without a null check.
    template <typename T> T *control(const QString &name) const {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("the table screen has no %s", qPrintable(name));
        return found;
    }
    QRadioButton *option(int table) const {
        return control<QRadioButton>(QStringLiteral("Option%1").arg(table));
    }
    QCheckBox *check() const { return control<QCheckBox>(QStringLiteral("Check1")); }
    QLineEdit *text(int n) const { return control<QLineEdit>(QStringLiteral("Text%1").arg(n)); }
    // The signs of all rows share one array, two to a row: index 0 is the first row's ×, 2 stands
    // in the second row, and 19 is the last row's =.
    QLabel *sign(int index) const {
        return control<QLabel>(controlName(QStringLiteral("Label1"), index));
    }
    // Tiles and slots are elements of the same array, so a bare index can name either. The board
    // functions turn a row or a number into that index; tile 1, for example, is element 0.
    BoardLabel *element(int index) const {
        return control<BoardLabel>(controlName(QStringLiteral("Label2"), index));
    }
    BoardLabel *slot(int row) const { return element(board::slotOfRow(row)); }
    BoardLabel *tile(int number) const { return element(board::tileOfNumber(number)); }
    // The product labels begin at Label3, hence the offset: row 1 gives Label3 and row 10 gives
    // Label12.
    CaptionLabel *product(int row) const {
        return control<CaptionLabel>(QStringLiteral("Label%1").arg(row + 2));
    }
    Shape *shape(int n) const { return control<Shape>(QStringLiteral("Shape%1").arg(n)); }
    PictureButton *backButton() const { return control<PictureButton>(QStringLiteral("Command3")); }
    // Choosing a table makes the screen request a stop. Clearing the log after the click drops it,
    // so a test sees just the cues of its own answers. Tests that check the stop itself click the
    // option directly.
    void choose(int table) {
        option(table)->click();
        requests.clear();
    }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them. A slot whose name ends in
// _data fills the rows for the slot of the same name without the suffix, which then runs once per
// row.
class TestTable : public QObject {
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
    void choosingTheChosenTableAgainChangesNothing();
    void answersByTaps();
    void checkBoxShowsAndHidesTheProducts();
    void tableChosenWhileProductsShown();
    void backLeavesTheScreen();
};

// Qt Test calls this once before the other slots, so the look is in place before the first screen
// is built and the fonts, colours and size hints are compared under it.
void TestTable::initTestCase() {
    look::applyApplicationLook(*qApp);
}

void TestTable::opensWithNoTableChosen() {
    OpenTable f;
    for (int n = 1; n <= 10; ++n)
        QVERIFY(!f.option(n)->isChecked());
    QVERIFY(!f.check()->isChecked());
    for (int row = 1; row <= 10; ++row) {
        // The text boxes come in pairs: for row r, box 2r - 1 holds the table and box 2r the row
        // number. Row 3 uses Text5 and Text6.
        QVERIFY(f.text(2 * row - 1)->text().isEmpty());
        QVERIFY(f.text(2 * row)->text().isEmpty());
        QVERIFY(!f.text(2 * row)->isEnabled());
        QCOMPARE(f.slot(row)->caption(), QString());
        QVERIFY(!f.slot(row)->isEnabled());
        QVERIFY(f.slot(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString());
        QVERIFY(f.product(row)->isHidden());
    }
    // Before a table is chosen no slot takes a drop.
    QVERIFY(!dropText(f.slot(3), QStringLiteral("18")).dropped);
    QCOMPARE(f.slot(3)->caption(), QString());
    QVERIFY(f.requests.isEmpty());
}

void TestTable::controlsStandWhereDesigned() {
    OpenTable f;
    const TableScreen &form = *f.form;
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
    // The places are listed from right to left, so option n + 1 is the left neighbour of option n,
    // and option 10 has none to be compared with.
    for (int n = 1; n <= 10; ++n) {
        const QRect place =
            twipsRect(optionPlaces[n - 1].first, 240, optionPlaces[n - 1].second, 495);
        const QRect option = f.option(n)->geometry();
        QVERIFY2(option.contains(place), qPrintable(f.option(n)->objectName()));
        QCOMPARE(option.right(), place.right());
        // QRect::center() rounds to whole pixels, so an option that grew by an odd number of
        // pixels can be one pixel off the middle of its place.
        QVERIFY(std::abs(option.center().y() - place.center().y()) <= 1);
        QVERIFY(option.width() >= f.option(n)->sizeHint().width());
        QVERIFY(option.height() >= f.option(n)->sizeHint().height());
        QVERIFY(form.rect().contains(option));
        if (n < 10)
            QVERIFY2(option.left() >= f.option(n + 1)->geometry().right(),
                     qPrintable(f.option(n)->objectName()));
    }
    QCOMPARE(f.option(10)->text(), QStringLiteral("جدول 10"));
    QCOMPARE(f.option(7)->font().pixelSize(), pointsToPixels(12));
    QCOMPARE(f.option(7)->palette().color(QPalette::Window), look::kPanelColour);
    QCOMPARE(f.option(7)->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The check box keeps its right edge, top and height; it is wide enough
    // for its caption, and never reaches the board's frame.
    const QRect check = twipsRect(8040, 960, 1215, 375);
    QCOMPARE(f.check()->geometry().right(), check.right());
    QCOMPARE(f.check()->geometry().top(), check.top());
    QCOMPARE(f.check()->height(), check.height());
    QVERIFY(f.check()->width() >= check.width());
    QVERIFY(f.check()->width() >= f.check()->sizeHint().width());
    // The box grows to the left, since its right edge is fixed. The frame ends at 120 + 7335 =
    // 7455 twips and the design place starts at 8040, which leaves 585 twips for growth.
    QVERIFY(f.check()->x() > twipsRect(120, 960, 7335, 8535).right());
    QCOMPARE(f.check()->text(), QStringLiteral("إظهار الناتج"));

    QCOMPARE(f.text(1)->geometry(), twipsRect(11520, 1440, 735, 615));
    QCOMPARE(f.text(2)->geometry(), twipsRect(9960, 1440, 735, 615));
    // Rows are 720 twips apart, so the tenth is nine steps below the first: 1440 + 6480 = 7920.
    QCOMPARE(f.text(20)->geometry(), twipsRect(9960, 1440 + 9 * 720, 735, 615));
    QCOMPARE(f.text(5)->font().pixelSize(), pointsToPixels(20.25));
    QCOMPARE(f.text(5)->alignment(), Qt::AlignCenter);
    QCOMPARE(f.sign(0)->text(), QStringLiteral("×"));
    QCOMPARE(f.sign(0)->geometry(), twipsRect(10800, 1320, 495, 615));
    QCOMPARE(f.sign(2)->geometry(), twipsRect(10800, 2040, 495, 495));
    QCOMPARE(f.sign(19)->text(), QStringLiteral("="));
    QCOMPARE(f.sign(19)->geometry(), twipsRect(9240, 1320 + 9 * 720, 495, 855));
    QCOMPARE(f.sign(19)->font().pixelSize(), pointsToPixels(26.25));

    for (int row = 1; row <= 10; ++row) {
        // A row's slot and product share one rectangle, so ticking the check box swaps one for the
        // other on the same spot.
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
    // Tile 100 is the corner opposite tile 1: 6720 - 240 = 6480 twips to its left and 9 * 840 =
    // 7560 below it. The numbers start at the right, as the options do.
    QCOMPARE(f.tile(100)->geometry(), twipsRect(240, 1080 + 9 * 840, 615, 735));

    QCOMPARE(f.shape(1)->geometry(), twipsRect(120, 960, 7335, 8535));
    QCOMPARE(f.shape(1)->design().borderWidth, 5);
    QVERIFY(!f.shape(1)->design().fill.isValid());
    QCOMPARE(f.shape(2)->geometry(), twipsRect(120, 120, 12255, 735));
    QCOMPARE(f.shape(3)->geometry(), twipsRect(9000, 8640, 2295, 975));
    QCOMPARE(f.shape(3)->design().borderWidth, 3);
}

// The products are written out, so the expected values don't depend on a multiplication done in
// the test.
void TestTable::choosingATableFillsTheRows_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QStringList>("products");
    QTest::addRow("table 7") << 7 << QStringList{"7",  "14", "21", "28", "35",
                                                 "42", "49", "56", "63", "70"};
    QTest::addRow("table 1") << 1 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QTest::addRow("table 10") << 10 << QStringList{"10", "20", "30", "40", "50",
                                                   "60", "70", "80", "90", "100"};
}

void TestTable::choosingATableFillsTheRows() {
    QFETCH(int, table);
    QFETCH(QStringList, products);
    OpenTable f;
    // A direct click instead of choose(), which would clear the stop that is compared at the end.
    QTest::mouseClick(f.option(table), Qt::LeftButton);
    QVERIFY(f.option(table)->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QCOMPARE(f.text(2 * row - 1)->text(), QString::number(table));
        QCOMPARE(f.text(2 * row)->text(), QString::number(row));
        QCOMPARE(f.product(row)->caption(), products[row - 1]);
        // The products are filled in as soon as a table is chosen, though they stay hidden until
        // the check box is ticked.
        QVERIFY(f.product(row)->isHidden());
        QVERIFY(f.slot(row)->isEnabled());
        QCOMPARE(f.slot(row)->caption(), QString());
    }
    // Emptying slots that were already empty requests nothing but the stop.
    QCOMPARE(f.requests, QStringList{QStringLiteral("stop")});
}

// The drops are made in order on one slot. The column left is its caption after the last drop, and
// cues is the complete log, so a surplus cue fails the row as well as a missing one.
void TestTable::answers_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("cues");

    QTest::addRow("right stays") << 6 << 3 << QStringList{"18"} << "18" << QStringList{kRight};
    // A wrong answer sounds once and is emptied; the emptied slot is no answer.
    QTest::addRow("wrong is emptied") << 6 << 3 << QStringList{"19"} << "" << QStringList{kWrong};
    QTest::addRow("wrong after right")
        << 6 << 3 << QStringList{"18", "19"} << "" << QStringList{kRight, kWrong};
    // The second drop is accepted but leaves the caption as it was, so no second cue is requested.
    QTest::addRow("same number again")
        << 6 << 3 << QStringList{"18", "18"} << "18" << QStringList{kRight};
    // Unlike a repeated right answer, this sounds twice: the first 19 was emptied, so the second
    // one changes the slot again.
    QTest::addRow("wrong twice") << 6 << 3 << QStringList{"19", "19"} << ""
                                 << QStringList{kWrong, kWrong};
    // The answer is judged as text, not as a number: "18 " and "018" would both convert to 18, yet
    // both are wrong.
    QTest::addRow("trailing blank") << 6 << 3 << QStringList{"18 "} << "" << QStringList{kWrong};
    QTest::addRow("leading zero") << 6 << 3 << QStringList{"018"} << "" << QStringList{kWrong};
    // Row 4 of table 6 wants 24; 18 belongs to row 3.
    QTest::addRow("fits another row") << 6 << 4 << QStringList{"18"} << "" << QStringList{kWrong};
    QTest::addRow("row 10 of table 10")
        << 10 << 10 << QStringList{"100"} << "100" << QStringList{kRight};
    QTest::addRow("row 1") << 7 << 1 << QStringList{"7"} << "7" << QStringList{kRight};
    // An empty text is taken as a drop, but an empty slot is no answer, so the log stays empty.
    QTest::addRow("empty text") << 6 << 3 << QStringList{""} << "" << QStringList{};
}

void TestTable::answers() {
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(QStringList, drops);
    QFETCH(QString, left);
    QFETCH(QStringList, cues);
    OpenTable f;
    f.choose(table);
    for (const QString &text : drops)
        QVERIFY(dropText(f.slot(row), text).dropped);
    QCOMPARE(f.slot(row)->caption(), left);
    QCOMPARE(f.requests, cues);
    // Only the slot dropped on changed.
    for (int other = 1; other <= 10; ++other)
        if (other != row)
            QCOMPARE(f.slot(other)->caption(), QString());
}

// The target is given as an element index, so one table of rows covers slots and tiles: 102 is a
// slot and 0 is tile 1.
void TestTable::dropsThatAreNotTaken_data() {
    QTest::addColumn<bool>("tableChosen");
    QTest::addColumn<bool>("productsShown");
    QTest::addColumn<int>("element");
    QTest::addRow("slot before a table") << false << false << 102;
    QTest::addRow("slot while products shown") << true << true << 102;
    QTest::addRow("tile 18") << true << false << board::tileOfNumber(18);
    QTest::addRow("tile 1") << true << false << 0;
}

void TestTable::dropsThatAreNotTaken() {
    QFETCH(bool, tableChosen);
    QFETCH(bool, productsShown);
    QFETCH(int, element);
    OpenTable f;
    if (tableChosen)
        f.choose(6);
    if (productsShown)
        f.check()->click();
    // The log was last cleared inside choose(), so the empty log checked below also shows that
    // ticking the check box requests nothing of the player.
    BoardLabel *target = f.element(element);
    const QString before = target->caption();
    QVERIFY(!dropText(target, QStringLiteral("18")).dropped);
    QCOMPARE(target->caption(), before);
    QVERIFY(f.requests.isEmpty());
}

void TestTable::choosingAnotherTableEmptiesTheSlotsSilently() {
    OpenTable f;
    f.choose(6);
    QVERIFY(dropText(f.slot(1), QStringLiteral("6")).dropped);
    QVERIFY(dropText(f.slot(3), QStringLiteral("18")).dropped);
    // Drops the two right-answer cues, for 6 * 1 and 6 * 3, so that only what the next choice
    // requests is compared.
    f.requests.clear();
    f.option(3)->click();
    // The emptied answers are no answers: no wrong-answer cue, only the stop.
    QCOMPARE(f.requests, QStringList{QStringLiteral("stop")});
    QCOMPARE(f.slot(1)->caption(), QString());
    QCOMPARE(f.slot(3)->caption(), QString());
    QCOMPARE(f.product(3)->caption(), QStringLiteral("9"));
    // The slot now answers to the new table: 3 * 3 = 9. The stop is still in the log, so just its
    // last entry is compared.
    QVERIFY(dropText(f.slot(3), QStringLiteral("9")).dropped);
    QCOMPARE(f.requests.last(), kRight);
}

void TestTable::choosingTheChosenTableAgainChangesNothing() {
    OpenTable f;
    f.choose(6);
    QVERIFY(dropText(f.slot(1), QStringLiteral("6")).dropped);
    QVERIFY(dropText(f.slot(3), QStringLiteral("18")).dropped);
    QVERIFY(dropText(f.slot(10), QStringLiteral("60")).dropped);
    f.requests.clear();
    // Clicked with the mouse, by the keyboard's Space, and from code: each
    // time on the option button of the table already chosen.
    QRadioButton *button = f.option(6);
    for (const auto &click : waysToClick(button)) {
        click();
        QVERIFY(button->isChecked());
    }
    QVERIFY(f.requests.isEmpty()); // not even a stop
    QCOMPARE(f.slot(1)->caption(), QStringLiteral("6"));
    QCOMPARE(f.slot(3)->caption(), QStringLiteral("18"));
    QCOMPARE(f.slot(10)->caption(), QStringLiteral("60"));
    QCOMPARE(f.text(5)->text(), QStringLiteral("6"));
    QCOMPARE(f.product(10)->caption(), QStringLiteral("60"));
    // Another table still starts over, and coming back to the first one too.
    QTest::mouseClick(f.option(2), Qt::LeftButton);
    QCOMPARE(f.slot(3)->caption(), QString());
    QCOMPARE(f.product(3)->caption(), QStringLiteral("6"));
    QVERIFY(dropText(f.slot(3), QStringLiteral("6")).dropped);
    QTest::mouseClick(f.option(6), Qt::LeftButton);
    QCOMPARE(f.slot(3)->caption(), QString());
    QCOMPARE(f.product(3)->caption(), QStringLiteral("18"));
}

void TestTable::answersByTaps() {
    // A tap on a tile, then one on a slot, each a press and a release: the
    // screen judges the answer as it judges a dropped one. (Offscreen, the
    // drag a press starts is over at once, as a tap's is.)
    OpenTable f;
    f.choose(6);
    // The tile is held between the two taps, and the tap on the slot lets it go. A QVERIFY that
    // fails in here marks the test as failed but returns from the lambda only, so the steps after
    // the call still run.
    const auto tapTap = [&f](int number, int row) {
        QTest::mouseClick(f.tile(number), Qt::LeftButton);
        QVERIFY(f.tile(number)->isHeld());
        QTest::mouseClick(f.slot(row), Qt::LeftButton);
        QVERIFY(!f.tile(number)->isHeld());
    };
    tapTap(18, 3);
    QCOMPARE(f.slot(3)->caption(), QStringLiteral("18"));
    QCOMPARE(f.requests, QStringList{kRight});
    // Row 4 of table 6 wants 24, so 19 is judged wrong and emptied.
    tapTap(19, 4);
    QCOMPARE(f.slot(4)->caption(), QString());
    QCOMPARE(f.requests, (QStringList{kRight, kWrong}));
    // A tap on a tile and one on the products' box: let go, nothing answered.
    QTest::mouseClick(f.tile(24), Qt::LeftButton);
    QTest::mouseClick(f.check(), Qt::LeftButton);
    QVERIFY(f.check()->isChecked());
    QVERIFY(!f.tile(24)->isHeld());
    // Unticks the box again, since the slots are out of sight while the products are shown.
    f.check()->click();
    QTest::mouseClick(f.slot(4), Qt::LeftButton);
    QCOMPARE(f.slot(4)->caption(), QString());
    QCOMPARE(f.requests, (QStringList{kRight, kWrong}));
}

void TestTable::checkBoxShowsAndHidesTheProducts() {
    OpenTable f;
    // Before any table: ten empty white boxes in place of the slots.
    QTest::mouseClick(f.check(), Qt::LeftButton);
    QVERIFY(f.check()->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.product(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString());
        QVERIFY(!f.slot(row)->isVisible());
    }
    f.check()->click();
    // The box is unticked before the table is chosen, so the slots are visible again and take the
    // drop.
    f.choose(6);
    QVERIFY(dropText(f.slot(3), QStringLiteral("18")).dropped);
    f.check()->click();
    QVERIFY(!f.slot(3)->isVisible());
    QVERIFY(f.product(3)->isVisible());
    QCOMPARE(f.product(3)->caption(), QStringLiteral("18"));
    f.check()->click();
    // The slots come back with the answers they held.
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.slot(row)->isVisible());
        QVERIFY(f.product(row)->isHidden());
    }
    QCOMPARE(f.slot(3)->caption(), QStringLiteral("18"));
}

// The reverse order of the usual one: the box is ticked first. The products on view are filled in
// place and stay, while the slots are enabled though hidden, ready for when the box is unticked.
void TestTable::tableChosenWhileProductsShown() {
    OpenTable f;
    f.check()->click();
    f.choose(8);
    QVERIFY(f.check()->isChecked());
    for (int row = 1; row <= 10; ++row) {
        QVERIFY(f.product(row)->isVisible());
        QCOMPARE(f.product(row)->caption(), QString::number(8 * row));
        QVERIFY(!f.slot(row)->isVisible());
        QVERIFY(f.slot(row)->isEnabled());
    }
}

void TestTable::backLeavesTheScreen() {
    OpenTable f;
    // The spy has to exist before the click, because it records only signals emitted after it was
    // made. OpenTable still owns the form once the dialog has closed, so its visibility can be
    // asked afterwards.
    QSignalSpy finished(f.form.get(), &QDialog::finished);
    QTest::mouseClick(f.backButton(), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!f.form->isVisible());
}

// Expands to a main() that creates the QApplication and runs the class. The moc include is needed
// because a class with Q_OBJECT is defined in a source file, and it has to come after that
// definition.
QTEST_MAIN(TestTable)
#include "test_table.moc"
