#include "board.h"
#include "look.h"
#include "numberboard.h"
#include "shape.h"
#include "tablescreen.h"
#include "testprobes.h"
#include "testsupport.h"
#include "twips.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <set>

// Gives the button enum a meta type, so that the table of pressRule can carry it as a column. It
// has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {

// The multiplication table's board, read from the screen itself: ten slots,
// one to a problem row. The places the screen promises are pinned by
// test_table; here they are only where the board is built.
board::BoardDesign tenSlotDesign() {
    return TableScreen::boardDesign();
}

// A window carrying a board, shown offscreen so that drops reach it.
struct BoardWindow {
    // A plain member and the board's parent, so the board goes with it and needs no delete.
    QWidget window;
    NumberBoard *board;
    // The board is made before the window is shown, because showing a window also shows the
    // children it already has. A child added later needs a show of its own.
    explicit BoardWindow(const board::BoardDesign &design = tenSlotDesign()) {
        window.resize(twipsSize(12435, 9690));
        board = new NumberBoard(design, &window);
        window.show();
    }
    // Takes the element's index, not the number on it: number 50 is element 49. Tests go through
    // tileOfNumber to find the tile of a number.
    BoardLabel *element(int index) const { return board->elements()[index]; }
    void enableSlots() const {
        for (const board::SlotDesign &slot : board->design().answerSlots)
            element(slot.element)->setEnabled(true);
    }
};

// A screen's check of its slots, as the screens with problem rows run it, with
// 18 the right answer: each change is written down with its nesting depth, and
// a wrong answer is emptied again (which raises the check once more, nested).
void checkLikeAScreen(BoardWindow &w, QStringList &events) {
    auto depth = std::make_shared<int>(0);
    QObject::connect(w.board, &NumberBoard::change, w.board, [&w, &events, depth](int index) {
        ++*depth;
        const QString caption = w.element(index)->caption();
        events << QStringLiteral("change %1 '%2' depth %3").arg(index).arg(caption).arg(*depth);
        if (board::judge(caption, QStringLiteral("18")) == board::Verdict::Wrong)
            w.element(index)->setCaption(QString());
        --*depth;
    });
}

// What a press dragged, seen through the board's drag runner.
struct SeenDrag {
    // The values are copied out while the runner has the drag, as the drag's data need not outlive
    // that call. A count of 0 means the runner was not called.
    int count = 0;
    QStringList formats;
    QString text;
    Qt::DropActions actions;
    bool ownPicture = false;
};

// The drag events the window system sends while the pointer of a drag goes
// over a widget and leaves it.
void dragOver(QWidget *target, const QMimeData &data) {
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}
void dragLeave(QWidget *target) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

// The override cursor's picture, or a null image when there is none.
QImage pointerPicture() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->pixmap().toImage() : QImage();
}

// How a drag goes once a press has started it; what follows a tap.
using DragPlay = std::function<void(const BoardWindow &, int tile, QDrag &)>;
using AfterTap = std::function<void(BoardWindow &, QPushButton *)>;

} // namespace

Q_DECLARE_METATYPE(DragPlay)
Q_DECLARE_METATYPE(AfterTap)

class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void tilesShowTheirNumbers_data();
    void tilesShowTheirNumbers();
    void everyNumberHasOneTile();
    void tilesStandRightToLeftInRows();
    void judgingAnswers_data();
    void judgingAnswers();
    void slotsOfRows();

    void boardLooksAndPlaces();
    void pressRule_data();
    void pressRule();
    void dropThenChecksInsideThePress();
    void pressesDuringADragStartNoOther();
    void buttonsDoNotAnswerDuringADrag();
    void drops_data();
    void drops();
    void dropsFromOtherProgramsAreCopies_data();
    void dropsFromOtherProgramsAreCopies();
    void droppingTheShownNumberRaisesNoChange();
    void hugeTextIsTakenAtOnce();
    void shapesTakeNoMouse();

    void howTheDragEndsDecidesTheHold_data();
    void howTheDragEndsDecidesTheHold();
    void heldTileIsLitAndThePointerShowsItsNumber();
    void heldTileDropsLikeADraggedOne();
    void whatThePressAfterATapDoes_data();
    void whatThePressAfterATapDoes();
    void heldTileLetGoWhenTheWindowCloses();
};

void TestBoard::initTestCase() {
    // Set before the first widget is made, so that the boards are made under the program's own
    // look.
    look::applyApplicationLook(*qApp);
}

// Elements and numbers part company in places. In the first rows the number is one more than the
// element; slot 50 takes up that one, and 51 and 72 agree. For 73 and 78 element and number add up
// to 151, for 81 and 86 to 167. Numbers 91 and 96 stand two elements further on, and 97 and 98
// stand at 92 and 91.
void TestBoard::tilesShowTheirNumbers_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("number");
    QTest::addRow("first tile") << 0 << 1;
    QTest::addRow("before the slot") << 49 << 50;
    QTest::addRow("after the slot") << 51 << 51;
    QTest::addRow("72 in order") << 72 << 72;
    QTest::addRow("73 reversed") << 78 << 73;
    QTest::addRow("78 reversed") << 73 << 78;
    QTest::addRow("79 in order") << 79 << 79;
    QTest::addRow("81 reversed") << 86 << 81;
    QTest::addRow("86 reversed") << 81 << 86;
    QTest::addRow("91 shifted") << 93 << 91;
    QTest::addRow("96 shifted") << 98 << 96;
    QTest::addRow("97") << 92 << 97;
    QTest::addRow("98") << 91 << 98;
    QTest::addRow("99 in order") << 99 << 99;
    QTest::addRow("100") << 100 << 100;
    // Elements without a tile give 0: the slots, and an index below the range.
    QTest::addRow("slot 50") << 50 << 0;
    QTest::addRow("slot 101") << 101 << 0;
    QTest::addRow("below") << -1 << 0;
}

void TestBoard::tilesShowTheirNumbers() {
    QFETCH(int, element);
    QFETCH(int, number);
    QCOMPARE(board::numberOfTile(element), number);
    // Zero is the answer for several elements, so only a real number can be led back to its
    // element.
    if (number)
        QCOMPARE(board::tileOfNumber(number), element);
}

void TestBoard::everyNumberHasOneTile() {
    std::set<int> numbers;
    // Elements 0 to 100 are 101 in all; slot 50 is the one without a number, which leaves 100
    // tiles.
    for (int element = 0; element <= 100; ++element) {
        const int number = board::numberOfTile(element);
        QCOMPARE(board::isTile(element), number != 0);
        if (number) {
            QVERIFY(number >= 1 && number <= 100);
            // insert reports false for a number already in the set, so a duplicate fails here and
            // is named.
            QVERIFY2(numbers.insert(number).second, qPrintable(QString::number(number)));
        }
    }
    // A hundred different numbers, all between 1 and 100, leave none missing.
    QCOMPARE(numbers.size(), std::size_t(100));
    // A number without a tile gives -1, because 0 is a real element, the tile of number 1.
    QCOMPARE(board::tileOfNumber(0), -1);
    QCOMPARE(board::tileOfNumber(101), -1);
}

void TestBoard::tilesStandRightToLeftInRows() {
    // From a screen's origin, the top-left corner of tile "1": tiles 615 by
    // 735 twips, ten to a row from the right, 720 twips apart; rows 840 apart.
    const board::BoardDesign design = tenSlotDesign();
    const int x0 = design.x0;
    const int y0 = design.y0;
    QCOMPARE(board::tilePlace(design, 1), QRect(x0, y0, 615, 735));
    QCOMPARE(board::tilePlace(design, 2), QRect(x0 - 720, y0, 615, 735));
    QCOMPARE(board::tilePlace(design, 10), QRect(x0 - 6480, y0, 615, 735));
    QCOMPARE(board::tilePlace(design, 11), QRect(x0, y0 + 840, 615, 735));
    QCOMPARE(board::tilePlace(design, 73), QRect(x0 - 1440, y0 + 7 * 840, 615, 735));
    QCOMPARE(board::tilePlace(design, 100), QRect(x0 - 6480, y0 + 9 * 840, 615, 735));
    // The origin moves the whole board.
    const board::BoardDesign moved{x0 + 120, y0 - 840, {}};
    QCOMPARE(board::tilePlace(moved, 73), QRect(x0 + 120 - 1440, y0 + 6 * 840, 615, 735));
}

// Answers are compared as text, so 07 is not 7 and a blank makes an answer wrong. An empty answer
// is settled before the comparison: in the last row both texts are empty and so equal, yet the
// verdict is not Right.
void TestBoard::judgingAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("verdict");
    // The verdicts go through the table as int, so the enum needs no meta type of its own.
    const int right = int(board::Verdict::Right);
    const int wrong = int(board::Verdict::Wrong);
    const int none = int(board::Verdict::NotAnAnswer);
    QTest::addRow("same") << "18"
                          << "18" << right;
    QTest::addRow("other number") << "19"
                                  << "18" << wrong;
    QTest::addRow("leading zero") << "07"
                                  << "7" << wrong;
    QTest::addRow("leading blank") << " 7"
                                   << "7" << wrong;
    QTest::addRow("trailing blank") << "18 "
                                    << "18" << wrong;
    QTest::addRow("no product yet") << "18"
                                    << "" << wrong;
    QTest::addRow("emptied slot") << ""
                                  << "18" << none;
    QTest::addRow("emptied, no product") << ""
                                         << "" << none;
}

void TestBoard::judgingAnswers() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(int, verdict);
    QCOMPARE(int(board::judge(answer, expected)), verdict);
}

void TestBoard::slotsOfRows() {
    // From row 2 on the element is 99 plus the row: 101 for row 2, 109 for row 10. Row 1 is the
    // exception.
    QCOMPARE(board::slotOfRow(1), 50);
    QCOMPARE(board::slotOfRow(2), 101);
    QCOMPARE(board::slotOfRow(10), 109);
    // Zero can stand for "no such row" because element 0 is a tile and so never a slot.
    QCOMPARE(board::slotOfRow(11), 0);
    for (int row = 1; row <= 10; ++row)
        QCOMPARE(board::rowOfSlot(board::slotOfRow(row)), row);
    // 49 and 100 are tiles right beside slot indices, and tiles belong to no row.
    QCOMPARE(board::rowOfSlot(49), 0);
    QCOMPARE(board::rowOfSlot(100), 0);
}

void TestBoard::boardLooksAndPlaces() {
    // A board with one slot, as the arithmetic screen has: the table's first.
    board::BoardDesign design = tenSlotDesign();
    design.answerSlots.resize(1);
    const int x0 = design.x0;
    const int y0 = design.y0;
    const QRect slotPlace = design.answerSlots.front().place;
    BoardWindow w(design);
    QCOMPARE(w.board->elements().indices().size(), std::size_t(101));
    QVERIFY(!w.board->elements().contains(101));

    BoardLabel *tile = w.element(board::tileOfNumber(73));
    QCOMPARE(tile->objectName(), QStringLiteral("Label2(78)"));
    QCOMPARE(tile->caption(), QStringLiteral("73"));
    QCOMPARE(tile->geometry(), twipsRect(x0 - 1440, y0 + 7 * 840, 615, 735));
    QCOMPARE(tile->palette().color(QPalette::Window), look::kPanelColour);
    QCOMPARE(tile->font().pixelSize(), pointsToPixels(26.25));
    QVERIFY(tile->font().bold());
    QCOMPARE(w.element(100)->font().pixelSize(), pointsToPixels(24));
    QCOMPARE(tile->alignment(), Qt::AlignCenter);
    QCOMPARE(tile->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(tile->frameShape(), QFrame::Box);

    BoardLabel *slot = w.element(50);
    QCOMPARE(slot->geometry(),
             twipsRect(slotPlace.x(), slotPlace.y(), slotPlace.width(), slotPlace.height()));
    QCOMPARE(slot->caption(), QString());
    QVERIFY(!slot->isEnabled());
    QCOMPARE(slot->palette().color(QPalette::Window), look::kSlotColour);
    QCOMPARE(slot->textFormat(), Qt::PlainText);
    QCOMPARE(slot->font().pixelSize(), pointsToPixels(26.25));
    QVERIFY(slot->acceptDrops() && tile->acceptDrops());
}

// The right button drags 2 and 98 but not the tile of number 1, which answers to the left and
// middle ones. Slots start no drag, and neither does the back button on a tile.
void TestBoard::pressRule_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("dragged"); // empty: no drag
    QTest::addRow("tile 1 left") << 0 << Qt::LeftButton << "1";
    QTest::addRow("tile 1 middle") << 0 << Qt::MiddleButton << "1";
    QTest::addRow("tile 1 right") << 0 << Qt::RightButton << "";
    QTest::addRow("tile 2 right") << 1 << Qt::RightButton << "2";
    QTest::addRow("tile 73 left") << 78 << Qt::LeftButton << "73";
    QTest::addRow("tile 98 right") << 91 << Qt::RightButton << "98";
    QTest::addRow("tile 100 middle") << 100 << Qt::MiddleButton << "100";
    QTest::addRow("slot 50 left") << 50 << Qt::LeftButton << "";
    QTest::addRow("slot 50 right") << 50 << Qt::RightButton << "";
    QTest::addRow("slot 101 middle") << 101 << Qt::MiddleButton << "";
    QTest::addRow("slot 109 left") << 109 << Qt::LeftButton << "";
    QTest::addRow("tile 5 back button") << 4 << Qt::BackButton << "";
}

void TestBoard::pressRule() {
    QFETCH(int, element);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, dragged);
    BoardWindow w;
    w.enableSlots();
    SeenDrag seen;
    TestSeam::setDragRunner(*w.board, [&](QDrag &drag, Qt::DropActions allowed) {
        ++seen.count;
        seen.formats = drag.mimeData()->formats();
        seen.text = drag.mimeData()->text();
        seen.actions = allowed;
        seen.ownPicture = !drag.pixmap().isNull();
    });
    // A press alone, with no movement, starts the drag.
    QTest::mousePress(w.element(element), button, Qt::NoModifier, QPoint(5, 5));
    if (dragged.isEmpty()) {
        QCOMPARE(seen.count, 0);
        return;
    }
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.text, dragged);
    QCOMPARE(seen.formats, QStringList{QStringLiteral("text/plain")});
    QCOMPARE(seen.actions, Qt::DropActions(Qt::MoveAction));
    QVERIFY(!seen.ownPicture);
    // The tile stays as it was.
    QCOMPARE(w.element(element)->caption(), dragged);
    QVERIFY(w.element(element)->isVisible());
}

void TestBoard::dropThenChecksInsideThePress() {
    // A wrong answer is emptied by the screen's check; the emptying raises the
    // check once more, nested, and all of it happens before the press returns.
    BoardWindow w;
    w.enableSlots();
    QStringList events;
    checkLikeAScreen(w, events);
    TestSeam::setDragRunner(*w.board, [&](QDrag &drag, Qt::DropActions allowed) {
        events << QStringLiteral("drag");
        dropOn(w.element(102), *drag.mimeData(), allowed);
        events << QStringLiteral("drag over");
    });
    QTest::mousePress(w.element(board::tileOfNumber(19)), Qt::LeftButton);
    events << QStringLiteral("press over");
    QCOMPARE(events, (QStringList{"drag", "change 102 '19' depth 1", "change 102 '' depth 2",
                                  "drag over", "press over"}));

    events.clear();
    QTest::mousePress(w.element(board::tileOfNumber(18)), Qt::RightButton);
    QCOMPARE(events, (QStringList{"drag", "change 102 '18' depth 1", "drag over"}));
    QCOMPARE(w.element(102)->caption(), QStringLiteral("18"));
}

void TestBoard::buttonsDoNotAnswerDuringADrag() {
    // A press that the toolkit lets through to a button of the screen while a
    // tile is dragged must not run the button's command inside the drag (where
    // a message box it opens could not be reached by the mouse); once the drag
    // is over, the button answers again.
    BoardWindow w;
    w.enableSlots();
    auto *button = new QPushButton(QStringLiteral("start"), &w.window);
    button->setGeometry(0, 0, 40, 20);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int pressesSeen = 0;
    TestSeam::setDragRunner(*w.board, [&](QDrag &drag, Qt::DropActions allowed) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseDClick(button, Qt::LeftButton);
        pressesSeen = clicks;
        dropOn(w.element(102), *drag.mimeData(), allowed);
    });
    QTest::mousePress(w.element(board::tileOfNumber(18)), Qt::LeftButton);
    QCOMPARE(w.element(102)->caption(), QStringLiteral("18"));
    QCOMPARE(pressesSeen, 0);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestBoard::pressesDuringADragStartNoOther() {
    // While a drag runs, mouse and keyboard serve it alone: a press of another
    // button, or on another tile, reaches the tiles (the toolkit lets presses
    // through during a drag) but must start no second drag inside the first.
    BoardWindow w;
    w.enableSlots();
    QStringList drags;
    TestSeam::setDragRunner(*w.board, [&](QDrag &drag, Qt::DropActions allowed) {
        drags << drag.mimeData()->text();
        if (drags.size() == 1) {
            QTest::mousePress(w.element(board::tileOfNumber(7)), Qt::RightButton);
            QTest::mousePress(w.element(board::tileOfNumber(9)), Qt::LeftButton);
            dropOn(w.element(102), *drag.mimeData(), allowed);
        }
    });
    QTest::mousePress(w.element(board::tileOfNumber(18)), Qt::LeftButton);
    QCOMPARE(drags, QStringList{QStringLiteral("18")});
    QCOMPARE(w.element(102)->caption(), QStringLiteral("18"));
    // Once the drag is over, the next press starts one again.
    QTest::mousePress(w.element(board::tileOfNumber(9)), Qt::LeftButton);
    QCOMPARE(drags, (QStringList{QStringLiteral("18"), QStringLiteral("9")}));
}

// A null QString and an empty one differ here: null makes drops send a picture without text, empty
// sends a text of no length, which is taken. Taken text is kept to the letter, with no trimming,
// and markup or a file address is not interpreted.
void TestBoard::drops_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("text"); // null: data without plain text
    QTest::addColumn<bool>("taken");

    QTest::addRow("number on slot") << 102 << true << false << "18" << true;
    QTest::addRow("trailing blank kept") << 102 << true << false << "18 " << true;
    QTest::addRow("blanks and lines kept") << 50 << true << false << " 1\n8\t" << true;
    QTest::addRow("markup stays text")
        << 50 << true << false << "<img src=\"x.png\"><b>7</b>" << true;
    QTest::addRow("file address") << 109 << true << false << "file:///home/child/a.txt" << true;
    QTest::addRow("empty text") << 50 << true << false << "" << true;
    QTest::addRow("picture without text") << 50 << true << false << QString() << false;
    QTest::addRow("disabled slot") << 102 << false << false << "18" << false;
    QTest::addRow("hidden slot") << 102 << true << true << "18" << false;
    // Tiles are enabled in these rows, so the refusal comes from their being tiles.
    QTest::addRow("tile") << 17 << true << false << "19" << false;
    QTest::addRow("tile 100") << 100 << true << false << "19" << false;
}

void TestBoard::drops() {
    QFETCH(int, element);
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    BoardWindow w;
    w.enableSlots();
    BoardLabel *target = w.element(element);
    const QString before = target->caption();
    // The row's own state replaces what enableSlots has set for this element.
    target->setEnabled(enabled);
    target->setHidden(hidden);
    QSignalSpy changes(w.board, &NumberBoard::change);

    QMimeData data;
    if (text.isNull())
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
    else
        data.setText(text);
    const DropResult drop = dropOn(target, data);

    // A refusal shows as soon as the drag enters, not only at the drop.
    QCOMPARE(drop.entered, taken);
    QCOMPARE(drop.dropped, taken);
    if (!taken) {
        QCOMPARE(target->caption(), before);
        QCOMPARE(changes.count(), 0);
        return;
    }
    // Taken from another program as a copy, never a move, so that program
    // keeps the text the child dragged out of it.
    QCOMPARE(drop.action, Qt::CopyAction);
    QCOMPARE(target->caption(), text);
    QCOMPARE(target->text(), text);
    QCOMPARE(target->textFormat(), Qt::PlainText);
    // The slot was empty before, so an empty text is taken but changes nothing and raises no
    // signal.
    QCOMPARE(changes.count(), text.isEmpty() ? 0 : 1);
    if (!text.isEmpty())
        QCOMPARE(changes.first().first().toInt(), element);
}

void TestBoard::dropsFromOtherProgramsAreCopies_data() {
    // A row stores the exact type it is given, so a lone action or modifier is wrapped in its
    // flags type to match the column.
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("taken");
    // Shift asks for the move, Ctrl for the copy, Ctrl+Shift for the link.
    QTest::addRow("copy or move") << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers()
                                  << true;
    QTest::addRow("copy or move, Shift held")
        << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::addRow("any, Ctrl and Shift held")
        << (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::addRow("copy only") << Qt::DropActions(Qt::CopyAction) << Qt::KeyboardModifiers()
                               << true;
    QTest::addRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers()
                               << false;
    QTest::addRow("move only, Shift held")
        << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::addRow("move or link, Ctrl held")
        << (Qt::MoveAction | Qt::LinkAction) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestBoard::dropsFromOtherProgramsAreCopies() {
    // A drop from another program is taken only as a copy: taken as a move, it
    // would have that program delete the text the child dragged out of it. A
    // drag that allows no copy is not taken at all.
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, taken);
    BoardWindow w;
    w.enableSlots();
    // The slot is filled first, so that a refused drop can be seen to leave the 30 standing. The
    // spy is made afterwards and does not count this drop.
    QVERIFY(dropText(w.element(104), QStringLiteral("30")).dropped);
    QSignalSpy changes(w.board, &NumberBoard::change);
    QMimeData data;
    data.setText(QStringLiteral("31"));

    const DropResult drop = dropOn(w.element(104), data, offered, modifiers);

    QCOMPARE(drop.entered, taken);
    QCOMPARE(drop.dropped, taken);
    if (taken)
        QCOMPARE(drop.action, Qt::CopyAction);
    QCOMPARE(w.element(104)->caption(), taken ? QStringLiteral("31") : QStringLiteral("30"));
    QCOMPARE(changes.count(), taken ? 1 : 0);
}

void TestBoard::droppingTheShownNumberRaisesNoChange() {
    BoardWindow w;
    w.enableSlots();
    QSignalSpy changes(w.board, &NumberBoard::change);
    QVERIFY(dropText(w.element(103), QStringLiteral("24")).dropped);
    // The drop is taken again, but the caption stays the same, so the count remains at 1.
    QVERIFY(dropText(w.element(103), QStringLiteral("24")).dropped);
    QCOMPARE(changes.count(), 1);
    QVERIFY(dropText(w.element(103), QStringLiteral("25")).dropped);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(w.element(103)->caption(), QStringLiteral("25"));
}

void TestBoard::hugeTextIsTakenAtOnce() {
    // Eight megabytes of text from another program: taken, judged and drawn
    // without holding up the screen.
    BoardWindow w;
    w.enableSlots();
    // That makes 8388608 digits, and an Arabic-Indic three is added behind them; the caption has
    // to keep that last character too.
    QString huge(8 * 1024 * 1024, u'9');
    huge += u'\u0663';
    QElapsedTimer clock;
    clock.start();
    QVERIFY(dropText(w.element(50), huge).dropped);
    QCOMPARE(w.element(50)->caption(), huge);
    // The text begins like the expected answer but goes on, and judge looks at all of it.
    QCOMPARE(board::judge(w.element(50)->caption(), QStringLiteral("9")), board::Verdict::Wrong);
    // grab paints the window at once, so the drawing falls within the measured time instead of
    // waiting for the event loop.
    w.window.grab();
    // A board that laid out the whole text would take seconds; a generous bound.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestBoard::shapesTakeNoMouse() {
    QWidget window;
    window.resize(400, 300);
    // Qt keeps the children of a widget in stacking order, the lowest first. This one is made
    // first, so the shape can head the list only by having been lowered.
    auto *below = new QWidget(&window);
    below->setGeometry(0, 0, 400, 300);
    auto *shape = new Shape(QStringLiteral("Shape1"), QRect(10, 10, 100, 100),
                            ShapeDesign{{}, look::kPanelColour, 5, false}, &window);
    QVERIFY(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Drawn behind the controls made before it.
    QCOMPARE(window.children().first(), shape);
    window.show();
    const QImage image = shape->grab().toImage();
    // Points count from the shape's own corner. Pixel 4 is the fifth from the left edge and still
    // has the given colour, while the middle has another.
    QCOMPARE(QColor(image.pixel(2, 2)), look::kPanelColour);
    QCOMPARE(QColor(image.pixel(4, 50)), look::kPanelColour);
    QVERIFY(QColor(image.pixel(50, 50)) != look::kPanelColour);
}

void TestBoard::howTheDragEndsDecidesTheHold_data() {
    // How the drag that a press starts goes, as the window system would tell
    // it, and whether the tile is held once it is over.
    using Drag = DragPlay;
    QTest::addColumn<int>("number");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Drag>("drag");
    QTest::addColumn<bool>("held");
    const Drag nothing = [](const BoardWindow &, int, QDrag &) {};
    const Drag onItsTile = [](const BoardWindow &w, int tile, QDrag &drag) {
        dragOver(w.element(tile), *drag.mimeData());
        dragOver(w.element(tile), *drag.mimeData());
    };
    const Drag outAndBack = [](const BoardWindow &w, int tile, QDrag &drag) {
        dragOver(w.element(tile), *drag.mimeData());
        dragLeave(w.element(tile));
        dragOver(w.element(tile), *drag.mimeData());
    };
    const Drag overAnotherTile = [](const BoardWindow &w, int tile, QDrag &drag) {
        dragOver(w.element(tile), *drag.mimeData());
        dragLeave(w.element(tile));
        dropOn(w.element(tile + 1), *drag.mimeData(), Qt::MoveAction);
    };
    const Drag onASlot = [](const BoardWindow &w, int, QDrag &drag) {
        dropOn(w.element(104), *drag.mimeData(), Qt::MoveAction);
    };
    const Drag onADisabledSlot = [](const BoardWindow &w, int tile, QDrag &drag) {
        w.element(104)->setEnabled(false);
        dragOver(w.element(tile), *drag.mimeData());
        dragLeave(w.element(tile));
        dropOn(w.element(104), *drag.mimeData(), Qt::MoveAction);
    };
    QTest::addRow("tap, no drag event") << 18 << Qt::LeftButton << nothing << true;
    QTest::addRow("released on its own tile") << 18 << Qt::LeftButton << onItsTile << true;
    QTest::addRow("right button on tile 2") << 2 << Qt::RightButton << onItsTile << true;
    QTest::addRow("middle button on tile 1") << 1 << Qt::MiddleButton << nothing << true;
    QTest::addRow("right button on tile 1, no drag") << 1 << Qt::RightButton << nothing << false;
    QTest::addRow("out of the tile and back") << 18 << Qt::LeftButton << outAndBack << false;
    QTest::addRow("ended on another tile") << 18 << Qt::LeftButton << overAnotherTile << false;
    QTest::addRow("dropped on a slot") << 18 << Qt::LeftButton << onASlot << false;
    QTest::addRow("dropped on a disabled slot") << 18 << Qt::LeftButton << onADisabledSlot << false;
}

void TestBoard::howTheDragEndsDecidesTheHold() {
    using Drag = DragPlay;
    QFETCH(int, number);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Drag, drag);
    QFETCH(bool, held);
    BoardWindow w;
    w.enableSlots();
    const int tile = board::tileOfNumber(number);
    TestSeam::setDragRunner(*w.board, [&](QDrag &d, Qt::DropActions) { drag(w, tile, d); });
    QTest::mouseClick(w.element(tile), button);
    QCOMPARE(TestSeam::heldTile(*w.board), held ? tile : -1);
    QCOMPARE(w.element(tile)->isHeld(), held);
    QCOMPARE(!pointerPicture().isNull(), held);
    for (const int element : w.board->elements().indices())
        if (element != tile)
            QVERIFY2(!w.element(element)->isHeld(), qPrintable(QString::number(element)));
    w.board->letGo();
    QCOMPARE(TestSeam::heldTile(*w.board), -1);
    QVERIFY(!w.element(tile)->isHeld());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBoard::heldTileIsLitAndThePointerShowsItsNumber() {
    BoardWindow w;
    w.enableSlots();
    TestSeam::setDragRunner(*w.board, [](QDrag &, Qt::DropActions) {});
    BoardLabel *tile = w.element(board::tileOfNumber(37));
    const QImage before = tile->grab().toImage();
    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(tile->isHeld());
    // Lit: the tile's colour gives way to the held one, inside its border.
    const QImage lit = tile->grab().toImage();
    QVERIFY(lit != before);
    const QPoint inside(lit.width() / 6, lit.height() / 2);
    QCOMPARE(QColor(before.pixel(inside)), look::kPanelColour);
    QVERIFY(QColor(lit.pixel(inside)) != look::kPanelColour);
    // The pointer: the tile's own number, one picture for each number.
    const QImage pointer = pointerPicture();
    QVERIFY(!pointer.isNull());
    QCOMPARE(pointer, NumberBoard::heldPointer(*tile).toImage());
    QVERIFY(pointer != NumberBoard::heldPointer(*w.element(board::tileOfNumber(38))).toImage());
    const QCursor *cursor = QGuiApplication::overrideCursor();
    QCOMPARE(cursor->hotSpot(),
             QPoint(pointer.width() / 2, pointer.height() / 2) / pointer.devicePixelRatio());
    // Let go, the tile looks as before and the pointer is the usual one.
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QVERIFY(!tile->isHeld());
    QCOMPARE(tile->grab().toImage(), before);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBoard::heldTileDropsLikeADraggedOne() {
    // The screen's check, as dropThenChecksInsideThePress has it: the same
    // changes, nested the same way, for a tile dragged onto the slot and for
    // one tapped and then put there with a press on the slot.
    BoardWindow w;
    w.enableSlots();
    QStringList events;
    checkLikeAScreen(w, events);
    const auto byDrag = [&](int number) {
        events.clear();
        TestSeam::setDragRunner(*w.board, [&](QDrag &drag, Qt::DropActions allowed) {
            dropOn(w.element(102), *drag.mimeData(), allowed);
        });
        QTest::mouseClick(w.element(board::tileOfNumber(number)), Qt::LeftButton);
        return events;
    };
    const auto byTaps = [&](int number, Qt::MouseButton button) {
        TestSeam::setDragRunner(*w.board, [](QDrag &, Qt::DropActions) {});
        QTest::mouseClick(w.element(board::tileOfNumber(number)), Qt::LeftButton);
        events.clear();
        QTest::mouseClick(w.element(102), button);
        return events;
    };
    QCOMPARE(byTaps(19, Qt::LeftButton), byDrag(19));
    QCOMPARE(byTaps(19, Qt::LeftButton),
             (QStringList{"change 102 '19' depth 1", "change 102 '' depth 2"}));
    QCOMPARE(TestSeam::heldTile(*w.board), -1);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Any button puts it; the same number again is no change.
    QCOMPARE(byTaps(18, Qt::RightButton), QStringList{"change 102 '18' depth 1"});
    QCOMPARE(byTaps(18, Qt::MiddleButton), QStringList());
    QCOMPARE(byDrag(18), QStringList());
    QCOMPARE(w.element(102)->caption(), QStringLiteral("18"));
    // Put once: the next press on a slot puts nothing.
    events.clear();
    QTest::mouseClick(w.element(103), Qt::LeftButton);
    QCOMPARE(w.element(103)->caption(), QString());
    QVERIFY(events.isEmpty());
}

void TestBoard::whatThePressAfterATapDoes_data() {
    // After a tap on tile 18: what comes next, what a drag then carries, where
    // "18" lands and whether a tile (and which) is held afterwards.
    using Action = AfterTap;
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("drags");
    QTest::addColumn<int>("slotWith18"); // 0: none
    QTest::addColumn<int>("heldNumber"); // 0: none
    QTest::addColumn<int>("clicks");     // of the push button
    const auto pressOn = [](int element, Qt::MouseButton button = Qt::LeftButton) {
        return Action([element, button](BoardWindow &w, QPushButton *) {
            QTest::mouseClick(w.element(element), button);
        });
    };
    QTest::addRow("enabled slot") << pressOn(105) << QStringList{"18"} << 105 << 0 << 0;
    QTest::addRow("slot 50") << pressOn(50, Qt::MiddleButton) << QStringList{"18"} << 50 << 0 << 0;
    QTest::addRow("disabled slot") << Action([](BoardWindow &w, QPushButton *) {
        w.element(105)->setEnabled(false);
        QTest::mouseClick(w.element(105), Qt::LeftButton);
    }) << QStringList{"18"} << 0 << 0
                                   << 0;
    QTest::addRow("another tile") << pressOn(board::tileOfNumber(7)) << QStringList{"18", "7"} << 0
                                  << 7 << 0;
    QTest::addRow("the same tile")
        << pressOn(board::tileOfNumber(18)) << QStringList{"18", "18"} << 0 << 18 << 0;
    QTest::addRow("right button on tile 1")
        << pressOn(0, Qt::RightButton) << QStringList{"18"} << 0 << 0 << 0;
    QTest::addRow("a button of the window") << Action([](BoardWindow &, QPushButton *button) {
        QTest::mouseClick(button, Qt::LeftButton);
    }) << QStringList{"18"} << 0 << 0 << 1;
    QTest::addRow("the window's background") << Action([](BoardWindow &w, QPushButton *) {
        QTest::mouseClick(&w.window, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }) << QStringList{"18"} << 0 << 0 << 0;
    QTest::addRow("Escape") << Action([](BoardWindow &w, QPushButton *) {
        QTest::keyClick(&w.window, Qt::Key_Escape);
    }) << QStringList{"18"} << 0
                            << 0 << 0;
    QTest::addRow("another key") << Action([](BoardWindow &w, QPushButton *) {
        QTest::keyClick(&w.window, Qt::Key_A);
    }) << QStringList{"18"} << 0 << 18
                                 << 0;
    QTest::addRow("the release of the tap") << Action([](BoardWindow &w, QPushButton *) {
        QTest::mouseRelease(w.element(board::tileOfNumber(18)), Qt::LeftButton);
        QTest::mouseMove(w.element(105));
    }) << QStringList{"18"} << 0 << 18 << 0;
}

void TestBoard::whatThePressAfterATapDoes() {
    using Action = AfterTap;
    QFETCH(Action, action);
    QFETCH(QStringList, drags);
    QFETCH(int, slotWith18);
    QFETCH(int, heldNumber);
    QFETCH(int, clicks);
    BoardWindow w;
    w.enableSlots();
    auto *button = new QPushButton(QStringLiteral("start"), &w.window);
    button->setGeometry(0, 0, 40, 20);
    button->show();
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    QStringList dragged;
    TestSeam::setDragRunner(
        *w.board, [&](QDrag &drag, Qt::DropActions) { dragged << drag.mimeData()->text(); });
    QTest::mouseClick(w.element(board::tileOfNumber(18)), Qt::LeftButton);
    QCOMPARE(TestSeam::heldTile(*w.board), board::tileOfNumber(18));

    action(w, button);
    QCOMPARE(dragged, drags);
    for (const board::SlotDesign &slot : w.board->design().answerSlots)
        QCOMPARE(w.element(slot.element)->caption(),
                 slot.element == slotWith18 ? QStringLiteral("18") : QString());
    QCOMPARE(TestSeam::heldTile(*w.board), heldNumber ? board::tileOfNumber(heldNumber) : -1);
    QCOMPARE(QGuiApplication::overrideCursor() != nullptr, heldNumber != 0);
    QCOMPARE(w.element(board::tileOfNumber(18))->isHeld(), heldNumber == 18);
    // The press that let go did its own work, and nothing more.
    QCOMPARE(clicked, clicks);
    w.board->letGo();
}

void TestBoard::heldTileLetGoWhenTheWindowCloses() {
    for (const bool destroyed : {false, true}) {
        auto w = std::make_unique<BoardWindow>();
        w->enableSlots();
        TestSeam::setDragRunner(*w->board, [](QDrag &, Qt::DropActions) {});
        QTest::mouseClick(w->element(board::tileOfNumber(64)), Qt::LeftButton);
        QVERIFY(QGuiApplication::overrideCursor());
        if (destroyed) {
            w.reset();
        } else {
            w->window.hide();
            QCOMPARE(TestSeam::heldTile(*w->board), -1);
            QVERIFY(!w->element(board::tileOfNumber(64))->isHeld());
        }
        QVERIFY2(!QGuiApplication::overrideCursor(), destroyed ? "destroyed" : "hidden");
    }
}

// Makes a QApplication before the tests run, which widgets need. The moc output is included below
// because the class is defined in a source file and not in a header.
QTEST_MAIN(TestBoard)
#include "test_board.moc"
