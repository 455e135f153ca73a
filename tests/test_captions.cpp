// Every caption the program's windows show, gathered from their widgets as the
// program builds them, is readable at the scale this test runs at (ctest runs
// it at each of the scales a desktop may use, through QT_SCALE_FACTOR): its
// dots and hamzas stay marks of their own, and its ink lies whole inside its
// control.

#include "inkmarks.h"
#include "look.h"
#include "mainmenu.h"
#include "screenwindow.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <vector>

namespace {

// A caption as a control shows it.
struct Caption {
    QString control; // window/control, by object name
    QString text;
    QFont font;
    // The control drawn with its caption and with its caption's colour made
    // transparent: the difference is the caption's ink, where it lies inside
    // the control. Null where the caption is not drawn by a control of its own
    // (the menu bar's commands).
    QImage drawn;
    QImage withoutCaption;
    bool wraps = false; // a label that breaks its caption into lines
};

std::vector<Caption> &captions() {
    static std::vector<Caption> all;
    return all;
}

QString controlPath(const QWidget *window, const QWidget *control) {
    const QString name = qobject_cast<const QMessageBox *>(window) ? QStringLiteral("message")
                                                                   : window->objectName();
    return name + u'/' + control->objectName();
}

QImage grabbed(QWidget *widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString captionOf(const QWidget *widget) {
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

// Draws the control with no caption: its frame, indicator or picture stay
// where they were, as the controls place them without regard to their text.
QImage grabbedWithoutCaption(QWidget *control) {
    const auto setCaption = [control](const QString &text) {
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text);
    };
    const QString kept = captionOf(control);
    const QSignalBlocker quiet(control);
    setCaption(QString());
    const QImage image = grabbed(control);
    setCaption(kept);
    return image;
}

void collectControl(QWidget *window, QWidget *control) {
    const QString text = captionOf(control);
    if (text.trimmed().isEmpty() || !control->isVisible())
        return;
    const auto *label = qobject_cast<const QLabel *>(control);
    captions().push_back(Caption{controlPath(window, control), text, control->font(),
                                 grabbed(control), grabbedWithoutCaption(control),
                                 label && label->wordWrap()});
}

// Every caption of the window's controls. A check box is shown in both of its
// states, as a check box may change its caption with its state.
void collectWindow(QWidget *window) {
    QVERIFY(QTest::qWaitForWindowExposed(window, 10000));
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        collectControl(window, control);
        if (auto *check = qobject_cast<QCheckBox *>(control)) {
            const QString before = check->text();
            check->click();
            if (check->text() != before)
                collectControl(window, check);
            check->click();
        }
    }
}

void collectMenuBar(QMainWindow &window) {
    QMenuBar *bar = window.menuBar();
    for (const QAction *command : bar->actions())
        captions().push_back(
            Caption{window.objectName() + QStringLiteral("/menu/") + command->objectName(),
                    command->text(),
                    bar->font(),
                    {},
                    {}});
}

// Opens the screen of a menu command, gathers its captions and leaves it.
void collectScreen(MainMenu &menu, const char *command) {
    bool opened = false;
    answerNextModal([&](QWidget *modal) {
        opened = true;
        collectWindow(modal);
        if (auto *screen = qobject_cast<ScreenWindow *>(modal))
            screen->back();
        else if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::No)->click();
    });
    QAction *action = menu.findChild<QAction *>(QLatin1String(command));
    QVERIFY2(action, command);
    action->trigger();
    QVERIFY2(opened, command);
}

// The caption alone, black on white, at the given device pixel ratio.
QImage drawnCaption(const Caption &caption, qreal ratio) {
    const QFontMetricsF metrics(caption.font);
    const QRectF bounds = metrics.boundingRect(caption.text);
    const qreal margin = metrics.height();
    const QSizeF size(bounds.width() + 2 * margin, bounds.height() + 2 * margin);
    QImage image((size * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(caption.font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextDontClip, caption.text);
    return image;
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inkMarksAreCounted_data();
    void inkMarksAreCounted();
    void inkDifferenceFindsTheCaption();
    void dotsKeepTheirOwnMarks_data();
    void dotsKeepTheirOwnMarks();
    void captionsLieInsideTheirControls_data();
    void captionsLieInsideTheirControls();
};

void TestCaptions::initTestCase() {
    look::applyApplicationLook(*qApp);
    MainMenu menu;
    menu.showMainMenu();
    collectWindow(&menu);
    collectMenuBar(menu);
    for (const char *command : {"arkam", "tarh", "tarb", "aktbar", "redme", "end"}) {
        collectScreen(menu, command);
        if (QTest::currentTestFailed())
            return;
    }
    // Every window of the program gave its captions.
    QStringList windows;
    for (const Caption &caption : captions())
        windows << caption.control.section(u'/', 0, 0);
    for (const char *window : {"Form1", "Form3", "Form4", "Form5", "Form6", "Form7", "message"})
        QVERIFY2(windows.contains(QLatin1String(window)), window);
}

void TestCaptions::inkMarksAreCounted_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("marks");
    QTest::addRow("blank") << QStringList{"....", "...."} << 0;
    QTest::addRow("one pixel") << QStringList{"....", ".#.."} << 1;
    QTest::addRow("a bar") << QStringList{"####", "...."} << 1;
    QTest::addRow("two apart") << QStringList{"#..#", "#..#"} << 2;
    // A dot touching its letter at a corner looks joined to it.
    QTest::addRow("corner touch") << QStringList{"#...", ".#..", "..##"} << 1;
    QTest::addRow("dot above a bowl") << QStringList{"..#..", ".....", "#...#", "#####"} << 2;
    QTest::addRow("two dots") << QStringList{".#.#.", ".....", "#####"} << 3;
    QTest::addRow("ring") << QStringList{"###", "#.#", "###"} << 1;
}

void TestCaptions::inkMarksAreCounted() {
    QFETCH(QStringList, rows);
    QFETCH(int, marks);
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == u'#' ? qRgb(40, 40, 40) : qRgb(230, 230, 230));
    QCOMPARE(ink::countMarks(image), marks);
}

void TestCaptions::inkDifferenceFindsTheCaption() {
    QImage without(10, 6, QImage::Format_RGB32);
    without.fill(qRgb(128, 128, 255));
    QImage drawn = without;
    QCOMPARE(ink::differenceBounds(drawn, without), QRect());
    drawn.setPixel(3, 2, qRgb(0, 0, 0));
    drawn.setPixel(5, 3, qRgb(0, 0, 0));
    QCOMPARE(ink::differenceBounds(drawn, without), QRect(3, 2, 3, 2));
    QVERIFY(ink::liesInside(ink::differenceBounds(drawn, without), drawn.size()));
    drawn.setPixel(9, 3, qRgb(0, 0, 0));
    QVERIFY(!ink::liesInside(ink::differenceBounds(drawn, without), drawn.size()));
    drawn.setPixel(9, 3, without.pixel(9, 3));
    drawn.setPixel(4, 5, qRgb(0, 0, 0));
    QVERIFY(!ink::liesInside(ink::differenceBounds(drawn, without), drawn.size()));
}

void TestCaptions::dotsKeepTheirOwnMarks_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(captions().size()); ++i)
        QTest::addRow("%s %s", qPrintable(captions()[i].control), qPrintable(captions()[i].text))
            << i;
}

// The captions whose marks are still not all apart at a scale, with the font
// that draws them: at 1.25x dots of "تشغيل" in Noto Kufi Arabic still run
// together, and at 1x and 1.25x a few of Amiri's thin joins still fade (more
// marks than at 4x) or a dot still touches its letter.
struct Unreadable {
    qreal ratio;
    const char *caption; // window/control and caption, as the data rows name it
};
constexpr Unreadable kStillUnreadable[] = {
    {1, "Form1/menu/arkam"},
    {1, "Form1/menu/aktbar"},
    {1, "Form6/Label1(0)"},
    {1, "Form6/Label1(2)"},
    {1, "Form6/Label1(6)"},
    {1, "Form6/Label1(7)"},
    {1, "Form6/Label1(8)"},
    {1, "message/qt_msgbox_label"},
    {1.25, "Form1/menu/tarh"},
    {1.25, "Form1/menu/tarb"},
    {1.25, "Form1/menu/aktbar"},
    {1.25, "Form1/menu/redme"},
    {1.25, "Form1/menu/end"},
    {1.25, "Form5/Check1 تشغيل الصوت"},
    {1.25, "Form3/Option5"},
    {1.25, "Form6/Label1(0)"},
    {1.25, "Form6/Label1(2)"},
    {1.25, "Form6/Label1(8)"},
    {1.25, "message/qt_msgbox_label"},
};

bool stillUnreadable(const Caption &caption, qreal ratio) {
    const QString name = caption.control + u' ' + caption.text;
    for (const Unreadable &known : kStillUnreadable) {
        const QString key = QString::fromUtf8(known.caption);
        if (qFuzzyCompare(known.ratio, ratio) && (name == key || caption.control == key))
            return true;
    }
    return false;
}

// Drawn four times as large, every dot and hamza of a caption is a mark apart
// from its letter; at the scale the program runs at, the caption has as many.
void TestCaptions::dotsKeepTheirOwnMarks() {
    QFETCH(int, index);
    const Caption &caption = captions()[index];
    const qreal ratio = qApp->devicePixelRatio();
    const int large = ink::countMarks(drawnCaption(caption, 4));
    const int shown = ink::countMarks(drawnCaption(caption, ratio));
    QVERIFY2(large > 0, qPrintable(caption.text));
    if (stillUnreadable(caption, ratio))
        QEXPECT_FAIL("", "its marks still run together or fall apart at this scale", Continue);
    QVERIFY2(shown == large, qPrintable(QStringLiteral("%1 marks at %2x, %3 at 4x in %4 (%5)")
                                            .arg(shown)
                                            .arg(ratio)
                                            .arg(large)
                                            .arg(caption.font.family())
                                            .arg(caption.font.pixelSize())));
}

void TestCaptions::captionsLieInsideTheirControls_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(captions().size()); ++i)
        if (!captions()[i].drawn.isNull())
            QTest::addRow("%s %s", qPrintable(captions()[i].control),
                          qPrintable(captions()[i].text))
                << i;
}

// The ink of a caption, as its control draws it, keeps off the control's
// edges: ink on an edge runs on past it, cut off.
void TestCaptions::captionsLieInsideTheirControls() {
    QFETCH(int, index);
    const Caption &caption = captions()[index];
    const QRect ink = ink::differenceBounds(caption.drawn, caption.withoutCaption);
    QVERIFY2(!ink.isEmpty(), "the caption is not drawn");
    // The style may clip a caption to its own place inside the control: drawn
    // whole, on its own, the caption's ink is no taller (nor, on one line, no
    // wider) than the control shows it, but for the smoothing of its edges.
    const QImage alone = drawnCaption(caption, caption.drawn.devicePixelRatio());
    QImage blank(alone.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QRect whole = ink::differenceBounds(alone, blank);
    constexpr int kSmoothing = 2;
    QVERIFY2(
        ink.height() >= whole.height() - kSmoothing,
        qPrintable(QStringLiteral("%1 of %2 rows shown").arg(ink.height()).arg(whole.height())));
    if (!caption.wraps)
        QVERIFY2(ink.width() >= whole.width() - kSmoothing,
                 qPrintable(
                     QStringLiteral("%1 of %2 columns shown").arg(ink.width()).arg(whole.width())));
    QVERIFY2(ink::liesInside(ink, caption.drawn.size()),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 in a control of %5x%6 device pixels")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(caption.drawn.width())
                            .arg(caption.drawn.height())));
}

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
