#include "numberboard.h"

#include "look.h"
#include "sound/mediaplayer.h"
#include "twips.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

// Keeps the presses, double clicks and turns of the wheel that the toolkit
// still delivers to widgets during its drag loop away from them while a tile
// is dragged: a button pressed then would run its command inside the drag (a
// message box of the screen opened inside the drag's loop, which holds the
// pointer until it ends, leaves the box unreachable by the mouse). The drag
// itself reads the mouse on the window, before any widget sees it.
class DragInputGuard : public QObject {
public:
    DragInputGuard() { QCoreApplication::instance()->installEventFilter(this); }
    ~DragInputGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return watched->isWidgetType();
        default:
            return false;
        }
    }
};

} // namespace

BoardLabel::BoardLabel(NumberBoard &board, int index, QWidget *parent)
    : CaptionLabel(parent), board_(board), index_(index) {
    setObjectName(controlName(QStringLiteral("Label2"), index));
    // A dropped "<img src=...>" or "<b>" is text the child dragged, never markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setLayoutDirection(Qt::RightToLeft);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAcceptDrops(true);
}

void BoardLabel::mousePressEvent(QMouseEvent *event) {
    event->accept();
    board_.press(index_, event->button());
}

bool BoardLabel::takeDrop(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    // A drop from another program is taken as a copy: a move would make that
    // program delete the text the child dragged out of it. A drag that allows
    // no copy is not taken at all, since Qt turns a copy that the drag does not
    // allow into the drag's default action, the move. Our own tiles offer only
    // the move, and stay where they are whatever the drag returns.
    const bool fromOurTile = event->source() != nullptr || board_.isOurDrag(data);
    if (!data || !board_.takesDrop(index_, *data) ||
        (!fromOurTile && !(event->possibleActions() & Qt::CopyAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(fromOurTile ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    return true;
}

void BoardLabel::dragEnterEvent(QDragEnterEvent *event) {
    takeDrop(event);
}

void BoardLabel::dragMoveEvent(QDragMoveEvent *event) {
    takeDrop(event);
}

void BoardLabel::dropEvent(QDropEvent *event) {
    if (takeDrop(event))
        board_.drop(index_, *event->mimeData());
}

void BoardLabel::paintEvent(QPaintEvent *) {
    // Only the start of a long caption is drawn: a slot shows a few characters,
    // and laying out a text of megabytes dropped from another program would
    // hold up the screen for seconds. The caption itself stays whole.
    constexpr qsizetype kShownCharacters = 256;
    QPainter painter(this);
    drawFrame(&painter);
    const QString shown = caption().left(kShownCharacters);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

namespace {

// Amiri, which stands in for the design's font, has wider digits than the
// design's: a number that would not fit its tile is drawn narrower instead of
// being cut off ("100" at its own 24 points).
void fitCaption(BoardLabel *tile) {
    const int available = tile->contentsRect().width() - 2;
    const int needed = tile->fontMetrics().horizontalAdvance(tile->caption());
    if (needed <= available)
        return;
    QFont font = tile->font();
    font.setStretch(std::max(50, 100 * available / needed));
    tile->setFont(font);
}

} // namespace

NumberBoard::NumberBoard(const board::BoardDesign &design, QWidget *window)
    : QObject(window), design_(design) {
    for (int number = 1; number <= board::kTileCount; ++number) {
        const int element = board::tileOfNumber(number);
        auto *tile = new BoardLabel(*this, element, window);
        const QRect place = board::tilePlace(design_, number);
        tile->setGeometry(twipsRect(place.x(), place.y(), place.width(), place.height()));
        tile->setFont(look::arabicFont(number == 100 ? board::kTile100Points : board::kTilePoints));
        look::setBackground(tile, look::kPanelColour);
        tile->setCaption(QString::number(number));
        fitCaption(tile);
        cells_.insert(element, tile);
    }
    for (const board::SlotDesign &slotDesign : design_.answerSlots) {
        auto *slot = new BoardLabel(*this, slotDesign.element, window);
        const QRect &place = slotDesign.place;
        slot->setGeometry(twipsRect(place.x(), place.y(), place.width(), place.height()));
        slot->setFont(look::arabicFont(board::kSlotPoints));
        look::setBackground(slot, look::kSlotColour);
        // Every slot waits, disabled, until its screen sets a problem.
        slot->setEnabled(false);
        const int index = slotDesign.element;
        connect(slot, &CaptionLabel::change, this, [this, index] { emit change(index); });
        cells_.insert(index, slot);
    }
}

void NumberBoard::press(int index, Qt::MouseButton button) {
    // While a drag runs, mouse and keyboard serve it alone. The toolkit still
    // delivers presses of other buttons (and of the left one once more) to the
    // tiles during its drag loop; a second drag started there would be refused
    // by the toolkit, and its drag object left behind until the screen closes.
    if (dragging_ || !board::pressStartsDrag(index, button) || !cells_.contains(index))
        return;
    dragging_ = true;
    const auto dragOver = qScopeGuard([this] { dragging_ = false; });
    const DragInputGuard onlyTheDrag;
    BoardLabel *tile = cells_[index];
    // The drag starts at once, without waiting for the mouse to move, and runs
    // to its end inside this press: the drop and the screen's answer check
    // happen before press returns. No drag picture of our own: the pointer
    // shows the desktop's usual drag feedback.
    if (dragRunner_) {
        const auto drag = std::make_unique<QDrag>(tile);
        drag->setMimeData(dragData(index));
        ourDrag_ = drag->mimeData();
        dragRunner_(*drag, kTileDragActions);
        ourDrag_ = nullptr;
        return;
    }
    auto *drag = new QDrag(tile); // Qt disposes of it once the drag is over
    drag->setMimeData(dragData(index));
    ourDrag_ = drag->mimeData();
    drag->exec(kTileDragActions, Qt::MoveAction);
    ourDrag_ = nullptr;
}

QMimeData *NumberBoard::dragData(int index) const {
    auto *data = new QMimeData;
    data->setText(cells_[index]->caption());
    return data;
}

bool NumberBoard::takesDrop(int index, const QMimeData &data) const {
    if (!board::isSlot(design_, index) || !cells_.contains(index))
        return false;
    const BoardLabel *slot = cells_[index];
    return slot->isEnabled() && slot->isVisibleTo(slot->window()) && data.hasText();
}

void NumberBoard::drop(int index, const QMimeData &data) {
    if (!takesDrop(index, data))
        return;
    // Exactly the text that came, untrimmed; a real change raises change(index)
    // before setCaption returns.
    cells_[index]->setCaption(data.text());
}

board::Verdict checkAnswer(BoardLabel &slot, const QString &expected, MediaPlayer &player) {
    const board::Verdict verdict = board::judge(slot.caption(), expected);
    switch (verdict) {
    case board::Verdict::NotAnAnswer:
        break;
    case board::Verdict::Right:
        player.play(board::kRightCue);
        break;
    case board::Verdict::Wrong:
        player.play(board::kWrongCue);
        slot.setCaption(QString());
        break;
    }
    return verdict;
}
