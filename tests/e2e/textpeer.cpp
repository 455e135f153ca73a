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
//                   picture and no text. Each offer is answered "offered".
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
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
        const QList<QByteArray> words = what.trimmed().split(' ');
        offer_ = words.value(1);
        argument_ = words.value(2);
    }

protected:
    void mousePressEvent(QMouseEvent *) override {
        auto *data = new QMimeData;
        if (offer_ == "text")
            data->setText(QString(argument_.toInt(), u'7'));
        else if (offer_ == "file")
            data->setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(argument_))});
        else
            data->setImageData(QImage(16, 16, QImage::Format_RGB32));
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }

private:
    QByteArray offer_;
    QByteArray argument_;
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
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        for (const QByteArray &line : QByteArray(buffer, int(got)).split('\n')) {
            if (line.startsWith("text"))
                say(QStringLiteral("text ") + quoted(edit->text()));
            else if (line.startsWith("offer")) {
                source->offer(line);
                say(QStringLiteral("offered"));
            }
        }
    });
    return app.exec();
}
