#pragma once

#include "board.h"
#include "captionlabel.h"
#include "controlarray.h"

#include <QObject>

#include <functional>

class MediaPlayer;
class NumberBoard;
class QDrag;
class QMimeData;

// One cell of the board, a number tile or an answer slot: an element of the
// design's control array Label2, whose name and index it carries as its
// objectName. Every cell is its own drop target; what a press or a drop does
// is the board's logic.
class BoardLabel : public CaptionLabel {
    Q_OBJECT
public:
    BoardLabel(NumberBoard &board, int index, QWidget *parent);

    int index() const { return index_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool takeDrop(QDropEvent *event);

    NumberBoard &board_;
    const int index_;
};

// The board of one hundred number tiles and a screen's answer slots, its
// cells, built on the screen's window from the screen's design. A press on a
// tile starts a drag of its number at once, inside the press; a drop on an
// enabled, visible slot becomes the slot's caption, and a caption that really
// changes raises change(index) before the drop returns.
class NumberBoard : public QObject {
    Q_OBJECT
public:
    NumberBoard(const board::BoardDesign &design, QWidget *window);

    const board::BoardDesign &design() const { return design_; }
    // The cells by their indices (the elements of Label2): tiles and slots.
    const ControlArray<BoardLabel> &elements() const { return cells_; }

    // What the cells' events do: press starts the drag from a tile and returns
    // when it is over; dragData gives what a drag from the tile carries; drop
    // takes dropped data on the cell.
    void press(int index, Qt::MouseButton button);
    QMimeData *dragData(int index) const;
    static constexpr Qt::DropActions kTileDragActions = Qt::MoveAction;
    void drop(int index, const QMimeData &data);

    // Whether the element takes a drop of this data now: an enabled, visible
    // slot, and data that has plain text.
    bool takesDrop(int index, const QMimeData &data) const;
    // Whether the data is what a press on one of our tiles is dragging now.
    bool isOurDrag(const QMimeData *data) const { return data && data == ourDrag_; }

    // Runs a drag that a press has started, and returns when it is over. By
    // default QDrag::exec; tests put their own here to see what a press drags
    // (offscreen, QDrag::exec returns at once and nothing drops).
    using DragRunner = std::function<void(QDrag &drag, Qt::DropActions allowed)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

signals:
    // A slot's caption has really changed.
    void change(int index);

private:
    const board::BoardDesign design_;
    ControlArray<BoardLabel> cells_; // Label2
    DragRunner dragRunner_;
    const QMimeData *ourDrag_ = nullptr;
    bool dragging_ = false; // a drag from a tile is under way
};

// The check of an answer slot on a change of its caption, as the screens with
// problem rows run it: a right answer sounds the right-answer cue and stays; a
// wrong one sounds the wrong-answer cue and is taken out again (emptying the
// slot raises its change once more, nested, and an empty slot is no answer).
board::Verdict checkAnswer(BoardLabel &slot, const QString &expected, MediaPlayer &player);
