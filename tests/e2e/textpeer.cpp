// textpeer TEXT
//
// Another program on the test desktop, for drags between programs: its window
// "Kelvaro text peer" holds a line edit with TEXT, all of it selected, to drag
// from (it behaves as every Qt editor does: a drag that ends as a move deletes
// the dragged text), and a box that takes any dropped text. It prints, one
// line each, in the window's logical coordinates:
//   "edit X Y"      a point inside the selected text, where a drag starts;
//   "box X Y"       the middle of the drop box;
//   "dropped TEXT"  for each drop on the box, TEXT in quotes;
//   "text TEXT"     the line edit's text, in quotes, for each line "text" read
//                   on its standard input;
//   "source X Y"    the middle of a second box, which starts a drag when
//                   pressed, of what the last line "offer ..." named:
//                   "offer text N" N characters of digits, "offer file PATH"
//                   a file as a file manager offers it, "offer picture" a
//                   picture and no text, "offer data TYPE HEX [TYPE HEX]..."
//                   exactly these formats (MIME types) with these bytes,
//                   written in hexadecimal, and no other; "offer move-only
//                   ..." the same in a drag that allows only the move. Each
//                   offer is answered "offered";
//   "ended ACTION"  when a drag from the source is over: what the target
//                   made of it, "copy", "move" or "none";
//   "edited"        for a line "edit HEX": the line edit now holds that
//                   text (UTF-8 in hexadecimal), all of it selected;
//   "blocked"       for a line "block MS", after holding up its
//                   user-interface thread for MS milliseconds, as a hung
//                   program would (to see that a test notices).
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

class DropBox : public QLabel {
public:
    explicit DropBox(QWidget *parent) : QLabel(QStringLiteral("drop here"), parent) {
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override {
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override {
        say(QStringLiteral("dropped ") + quoted(event->mimeData()->text()));
        setText(event->mimeData()->text());
        event->acceptProposedAction();
    }
};

// Starts a drag, as a file manager or a picture viewer would, of what it
// was last told to offer.
class DragSource : public QLabel {
public:
    explicit DragSource(QWidget *parent) : QLabel(QStringLiteral("drag me"), parent) {
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box);
    }
    void offer(const QByteArray &what) {
        QList<QByteArray> words = what.trimmed().split(' ');
        // "offer move-only ...": the drag allows the move alone, as some
        // programs' drags do when Shift is held.
        moveOnly_ = words.value(1) == "move-only";
        if (moveOnly_)
            words.removeAt(1);
        offer_ = words.value(1);
        argument_ = words.value(2);
        formats_.clear();
        for (qsizetype i = 2; offer_ == "data" && i + 1 < words.size(); i += 2)
            formats_.append({QString::fromLatin1(words[i]), QByteArray::fromHex(words[i + 1])});
    }

protected:
    void mousePressEvent(QMouseEvent *) override {
        auto *data = new QMimeData;
        if (offer_ == "text")
            data->setText(QString(argument_.toInt(), u'7'));
        else if (offer_ == "file")
            data->setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(argument_))});
        else if (offer_ == "data")
            for (const auto &[type, bytes] : formats_)
                data->setData(type, bytes);
        else
            data->setImageData(QImage(16, 16, QImage::Format_RGB32));
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // An editor offers both and proposes the move, after which it deletes
        // what was dragged out of it.
        const Qt::DropActions allowed =
            moveOnly_ ? Qt::DropActions(Qt::MoveAction) : Qt::CopyAction | Qt::MoveAction;
        const Qt::DropAction action = drag->exec(allowed, Qt::MoveAction);
        say(QStringLiteral("ended ") + (action == Qt::CopyAction   ? QStringLiteral("copy")
                                        : action == Qt::MoveAction ? QStringLiteral("move")
                                                                   : QStringLiteral("none")));
    }

private:
    QByteArray offer_;
    QByteArray argument_;
    QList<std::pair<QString, QByteArray>> formats_;
    bool moveOnly_ = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("18 ");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro text peer"));
    window.setGeometry(0, 0, 200, 210);
    auto *edit = new QLineEdit(text, &window);
    edit->setGeometry(10, 10, 180, 50);
    QFont font = edit->font();
    font.setPixelSize(28);
    edit->setFont(font);
    edit->setAlignment(Qt::AlignCenter);
    edit->setDragEnabled(true);
    auto *box = new DropBox(&window);
    box->setGeometry(10, 80, 180, 60);
    auto *source = new DragSource(&window);
    source->setGeometry(10, 150, 180, 50);
    window.show();
    edit->setFocus();
    edit->selectAll();

    // The text stands in the middle of the edit, so its middle is in the text.
    const QPoint inText = edit->geometry().center();
    say(QStringLiteral("edit %1 %2").arg(inText.x()).arg(inText.y()));
    const QPoint boxCentre = box->geometry().center();
    say(QStringLiteral("box %1 %2").arg(boxCentre.x()).arg(boxCentre.y()));
    const QPoint sourceCentre = source->geometry().center();
    say(QStringLiteral("source %1 %2").arg(sourceCentre.x()).arg(sourceCentre.y()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending; // what has come of a line not yet ended
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        const qsizetype scanned = pending.size();
        pending.append(buffer, qsizetype(got));
        for (qsizetype end = pending.indexOf('\n', scanned); end >= 0;
             end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("text"))
                say(QStringLiteral("text ") + quoted(edit->text()));
            else if (line.startsWith("offer")) {
                source->offer(line);
                say(QStringLiteral("offered"));
            } else if (line.startsWith("edit ")) {
                edit->setText(QString::fromUtf8(QByteArray::fromHex(line.mid(5).trimmed())));
                edit->setFocus();
                edit->selectAll();
                say(QStringLiteral("edited"));
            } else if (line.startsWith("block ")) {
                QThread::msleep(line.mid(6).trimmed().toULong());
                say(QStringLiteral("blocked"));
            }
        }
    });
    return app.exec();
}
