#include "numberboard.h"

#include "look.h"
#include "sound/mediaplayer.h"
#include "twips.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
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

// A held tile's look: lit, with a dark frame inside its border.
const QColor kHeldColour{0xff, 0xff, 0x80};
const QColor kHeldFrameColour{0x00, 0x00, 0x80};
constexpr int kHeldFrameWidth = 3;

// How often a running drag asks the X server whether a button is still down,
// and after how many answers in a row of none the drag is taken as lost.
constexpr int kReleaseWatchMs = 30;
constexpr int kReleaseWatchTicks = 2;

// Whether a mouse button is down now as the X server knows it. The toolkit's
// own state lags behind, and a release that came before the drag had the
// pointer may never reach the drag. Off X the answer is always yes.
//
// The buttons are the same seen from any window, so the pointer is asked of
// the display's root window. (Not of the tile's window through winId(): a
// screen that has been closed has no native window, and winId() would make
// one, and with it, by the toolkit's rule for native siblings, a native window
// for every control of the main menu that owns the screen.)
bool buttonDownAtServer() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return true;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr),
        &std::free);
    if (!reply)
        return true;
    return (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
}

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
    board_.dragIsOver(index_);
    // The tile a drag of ours starts from takes its entry, though never its
    // drop (the moves are refused): the toolkit tells only a widget that took
    // the entry when the pointer leaves it, and a tile left is no tap.
    if (board_.isDragSource(index_, event->mimeData())) {
        event->accept();
        return;
    }
    takeDrop(event);
}

void BoardLabel::dragMoveEvent(QDragMoveEvent *event) {
    board_.dragIsOver(index_);
    takeDrop(event);
}

void BoardLabel::dragLeaveEvent(QDragLeaveEvent *) {
    board_.dragHasLeft(index_);
}

void BoardLabel::setHeld(bool held) {
    if (held == held_)
        return;
    held_ = held;
    look::setBackground(this, held ? kHeldColour : look::kPanelColour);
    update();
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
    if (held_) {
        const int inset = lineWidth() + kHeldFrameWidth / 2;
        painter.setPen(QPen(kHeldFrameColour, kHeldFrameWidth));
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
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

NumberBoard::~NumberBoard() {
    letGo();
}

void NumberBoard::press(int index, Qt::MouseButton button) {
    // While a drag runs, mouse and keyboard serve it alone. The toolkit still
    // delivers presses of other buttons (and of the left one once more) to the
    // tiles during its drag loop; a second drag started there would be refused
    // by the toolkit, and its drag object left behind until the screen closes.
    if (dragging_)
        return;
    if (held_ >= 0) {
        const int held = held_;
        letGo();
        // The held tile goes where a drag of it would have dropped it.
        if (board::isSlot(design_, index)) {
            const std::unique_ptr<QMimeData> data(dragData(held));
            drop(index, *data);
            return;
        }
    }
    if (!board::pressStartsDrag(index, button) || !cells_.contains(index))
        return;
    dragging_ = true;
    const auto dragOver = qScopeGuard([this] {
        dragging_ = false;
        dragSource_ = -1;
    });
    dragSource_ = index;
    dragLeft_ = false;
    dropTaken_ = false;
    const Qt::DropAction result = runDrag(*cells_[index], index);
    // Released on its own tile, never having left it: a tap.
    if (!dragLeft_ && !dropTaken_ && result == Qt::IgnoreAction && cells_.contains(index))
        hold(index);
}

Qt::DropAction NumberBoard::runDrag(BoardLabel &tile, int index) {
    const DragInputGuard onlyTheDrag;
    // The drag starts at once, without waiting for the mouse to move, and runs
    // to its end inside this press: the drop and the screen's answer check
    // happen before press returns. No drag picture of our own: the pointer
    // shows the desktop's usual drag feedback.
    if (dragRunner_) {
        const auto drag = std::make_unique<QDrag>(&tile);
        drag->setMimeData(dragData(index));
        ourDrag_ = drag->mimeData();
        dragRunner_(*drag, kTileDragActions);
        ourDrag_ = nullptr;
        return Qt::IgnoreAction;
    }
    auto *drag = new QDrag(&tile); // Qt disposes of it once the drag is over
    drag->setMimeData(dragData(index));
    ourDrag_ = drag->mimeData();
    // A quick tap sends its release before the drag has the pointer, and the
    // drag may then never see it: it would run on, the pointer grabbed, until
    // the next press ended it in place of that press's own work. Once the X
    // server has no button down for a while, the drag is over; the tile, never
    // having left, is held as after any tap.
    QTimer releaseWatch;
    releaseWatch.setInterval(kReleaseWatchMs);
    int ticksUp = 0;
    connect(&releaseWatch, &QTimer::timeout, this, [&ticksUp] {
        if (buttonDownAtServer())
            ticksUp = 0;
        else if (++ticksUp >= kReleaseWatchTicks)
            QDrag::cancel();
    });
    releaseWatch.start();
    const Qt::DropAction result = drag->exec(kTileDragActions, Qt::MoveAction);
    ourDrag_ = nullptr;
    return result;
}

void NumberBoard::dragIsOver(int index) {
    if (dragging_ && index != dragSource_)
        dragLeft_ = true;
}

void NumberBoard::dragHasLeft(int index) {
    if (!dragging_ || index != dragSource_ || !cells_.contains(index))
        return;
    // A drag released where nothing takes it is cancelled, and the toolkit
    // then tells its last target that the pointer has left: after a tap, the
    // tile, with the pointer still over it.
    const BoardLabel *tile = cells_[index];
    if (tile->rect().contains(tile->mapFromGlobal(QCursor::pos())))
        return;
    dragLeft_ = true;
}

void NumberBoard::hold(int index) {
    letGo();
    BoardLabel *tile = cells_[index];
    held_ = index;
    tile->setHeld(true);
    const QPixmap pointer = heldPointer(*tile);
    const QSizeF size = pointer.deviceIndependentSize();
    QGuiApplication::setOverrideCursor(
        QCursor(pointer, int(size.width() / 2), int(size.height() / 2)));
    // Presses and Escape anywhere in the program, and the window's closing.
    QCoreApplication::instance()->installEventFilter(this);
    if (QWidget *window = tile->window())
        window->installEventFilter(this);
}

void NumberBoard::letGo() {
    if (held_ < 0)
        return;
    const int held = held_;
    held_ = -1;
    QCoreApplication::instance()->removeEventFilter(this);
    if (cells_.contains(held)) {
        cells_[held]->setHeld(false);
        if (QWidget *window = cells_[held]->window())
            window->removeEventFilter(this);
    }
    QGuiApplication::restoreOverrideCursor();
}

QPixmap NumberBoard::heldPointer(const BoardLabel &tile) {
    // The tile's number on a small lit tile, at the screen's pixel density.
    const qreal ratio = tile.devicePixelRatioF();
    const QSize size(34, 38);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(kHeldFrameColour, 2));
    painter.setBrush(kHeldColour);
    painter.drawRect(box);
    QFont font = tile.font();
    font.setPixelSize(20);
    const QString number = tile.caption();
    const int needed = QFontMetrics(font).horizontalAdvance(number);
    const int available = int(box.width()) - 4;
    if (needed > available)
        font.setStretch(std::max(50, 100 * available / needed));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, number);
    return pixmap;
}

bool NumberBoard::takesPress(QObject *object) const {
    const auto *cell = qobject_cast<const BoardLabel *>(object);
    return cell && cells_.contains(cell->index()) && cells_[cell->index()] == cell &&
           cell->isEnabled();
}

bool NumberBoard::eventFilter(QObject *watched, QEvent *event) {
    if (held_ < 0)
        return false;
    switch (event->type()) {
    case QEvent::Hide:
        if (watched == cells_[held_]->window())
            letGo();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on a cell is the board's own (press() puts the tile or takes
        // another); a press anywhere else lets go, and goes on to do its work.
        if (watched->isWidgetType() && !takesPress(watched))
            letGo();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            letGo();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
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
    if (dragging_)
        dropTaken_ = true;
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
