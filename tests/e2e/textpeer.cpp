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
//                   on its standard input.
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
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

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("18 ");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro text peer"));
    window.setGeometry(0, 0, 200, 150);
    auto *edit = new QLineEdit(text, &window);
    edit->setGeometry(10, 10, 180, 50);
    QFont font = edit->font();
    font.setPixelSize(28);
    edit->setFont(font);
    edit->setAlignment(Qt::AlignCenter);
    edit->setDragEnabled(true);
    auto *box = new DropBox(&window);
    box->setGeometry(10, 80, 180, 60);
    window.show();
    edit->setFocus();
    edit->selectAll();

    // The text stands in the middle of the edit, so its middle is in the text.
    const QPoint inText = edit->geometry().center();
    say(QStringLiteral("edit %1 %2").arg(inText.x()).arg(inText.y()));
    const QPoint boxCentre = box->geometry().center();
    say(QStringLiteral("box %1 %2").arg(boxCentre.x()).arg(boxCentre.y()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        if (QByteArray(buffer, int(got)).contains("text"))
            say(QStringLiteral("text ") + quoted(edit->text()));
    });
    return app.exec();
}
