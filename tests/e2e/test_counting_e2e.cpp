// The counting screen on a real X display with a window manager: typed into
// and pressed with real key and pointer events, heard through the session's
// PulseAudio null sink "kelvaro", and photographed at each stage. Run through
// desktop-session.sh; with QT_SCALE_FACTOR=2 it does the same at double
// density.
#include "desktop.h"
#include "heardcues.h"
#include "picturefiles.h"
#include "soundrecorder.h"
#include "testprobes.h"
#include "windownames.h"

#include "captionlabel.h"
#include "commondialog.h"
#include "countingscreen.h"
#include "imagebox.h"
#include "look.h"
#include "pictureloader.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "sound/soundbank.h"
#include "window.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <QtEndian>
#include <functional>

#include <map>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using desktop::WindowId;

namespace {

// The file dialog runs its own event loop inside the click that opens it: what
// the child does in it happens from a timer of that loop. Once the dialog
// shows, `act` runs on it `afterMs` later.
void whenFileDialogShows(QObject *context, int afterMs, std::function<void(QFileDialog *)> act) {
    auto *poller = new QTimer(context);
    poller->setInterval(50);
    QObject::connect(poller, &QTimer::timeout, context, [context, poller, afterMs, act] {
        auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!open || !open->isVisible())
            return;
        poller->stop();
        poller->deleteLater();
        QTimer::singleShot(afterMs, context, [open, act] { act(open); });
    });
    poller->start();
}

// How long a step may take to show its number: its period and a second more.
constexpr int kOneStepMs = counting::kCountIntervalMs + 1000;
// How much of a voice may sound while the sound is off: the gate's period and
// 30 ms to spare.
constexpr double kCutOffMs = counting::kSoundGateIntervalMs + 30;

QString voice(int n) {
    return QStringLiteral("\\wav\\%1.mp3").arg(n);
}

} // namespace

class TestCountingE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void countsThreeToFiveWithTheRealMouse();
    void builtInPicturesDuringACount();
    void switchedOffVoicesAreCutOff();
    void parentsPngFromThePicturesFolder();
    void personalPictureThroughTheRealDialog();
    void refusedPictureKeepsThePersonalOne();
    void countGoesOnWhileASlowPhotoLoads();
    void nothingArrivesAfterTheScreenIsLeft();
    void cleanupTestCase();

private:
    template <typename T> T *control(const QString &name) const {
        T *found = form_->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The centre of a control on the screen, in the screen's pixels.
    QPoint onScreen(const QWidget *widget) const {
        const QPoint inWindow = widget->mapTo(form_.get(), widget->rect().center());
        return desktop::geometry(window_).topLeft() + (inWindow * scale_);
    }
    void click(const QString &name) {
        // The pointer comes from elsewhere, as a hand's would.
        const QPoint target = onScreen(control<QWidget>(name));
        desktop::run(QStringLiteral("xdotool"), {"mousemove", QString::number(target.x() - 20),
                                                 QString::number(target.y() - 20)});
        QTest::qWait(50);
        desktop::click(target);
    }
    int visibleCells() const;
    QString numeral() const { return control<CaptionLabel>(QStringLiteral("Label1"))->caption(); }
    QString words() const { return control<CaptionLabel>(QStringLiteral("Label2"))->caption(); }
    bool cellsHold(const Picture &picture) const;
    // The voices found in the recording since sample `from`, in order.
    std::vector<std::pair<int, CueMatch>> heardSince(size_t from) const;

    static constexpr int rate = AudioOutput::rate;
    std::unique_ptr<CountingScreen> form_;
    WindowId window_ = 0;
    qreal scale_ = 1;
    std::unique_ptr<SoundRecorder> recorder_;
    std::map<int, std::vector<int16_t>> voices_; // as the player sends them
    // The pictures folder this test made in the session's home, if it did.
    QString madePictures_;
};

void TestCountingE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    look::applyApplicationLook(*qApp);
    look::applyWindowIcon();
    MediaPlayer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(TestSeam::isReady(AudioOutput::instance()), 5000);
    for (int n = 1; n <= 5; ++n) {
        const QString path = MediaPlayer::pathFor(voice(n));
        QTRY_VERIFY_WITH_TIMEOUT(SoundBank::instance().contains(path), 10000);
        const std::shared_ptr<const Pcm> sound = SoundBank::instance().sound(path);
        QVERIFY(sound);
        voices_[n] = scaledBy(sound->samples, 0.5); // a player's volume is 50 of 100
        qInfo("voice %d lasts %.0f ms", n, double(voices_[n].size()) * 1000 / rate);
    }
    recorder_ = recordTheSink(rate);
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->isRecording(), 5000);

    form_ = std::make_unique<CountingScreen>(nullptr);
    form_->show();
    scale_ = form_->devicePixelRatioF();
    window_ = desktop::waitForWindow(kCountingName, 5000);
    QVERIFY(window_);
    QCOMPARE(desktop::geometry(window_).size(), QSize(800, 618) * scale_);
    // The window is this process's own: it draws while the test waits in its
    // event loop (desktop::waitUntilDrawn would block the drawing).
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QTest::qWait(500);
    desktop::screenshot(desktop::densityName(QStringLiteral("counting-load")));
}

void TestCountingE2E::cleanupTestCase() {
    form_.reset();
    recorder_.reset();
    if (!madePictures_.isEmpty())
        QDir(madePictures_).removeRecursively();
}

int TestCountingE2E::visibleCells() const {
    int shown = 0;
    for (int i = 0; i < 50; ++i)
        if (control<ImageBox>(QStringLiteral("Image1(%1)").arg(i))->isVisible())
            ++shown;
    return shown;
}

bool TestCountingE2E::cellsHold(const Picture &picture) const {
    for (int i = 0; i < 50; ++i)
        if (!(control<ImageBox>(QStringLiteral("Image1(%1)").arg(i))->picture() == picture))
            return false;
    return true;
}

std::vector<std::pair<int, CueMatch>> TestCountingE2E::heardSince(size_t from) const {
    std::this_thread::sleep_for(400ms);
    return cuesSince(recorder_->recording(), from, voices_);
}

void TestCountingE2E::countsThreeToFiveWithTheRealMouse() {
    click(QStringLiteral("Text1"));
    desktop::key(QStringLiteral("3"));
    click(QStringLiteral("Text2"));
    desktop::key(QStringLiteral("5"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(QStringLiteral("Text1"))->text(),
                              QStringLiteral("3"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(QStringLiteral("Text2"))->text(),
                              QStringLiteral("5"), 2000);

    auto *player = control<MediaPlayer>(QStringLiteral("MediaPlayer1"));
    QSignalSpy played(player, &MediaPlayer::played);
    const size_t from = recorder_->sampleCount();
    click(QStringLiteral("Command1"));
    const QStringList expectedWords = {QStringLiteral("ثلاثة"), QStringLiteral("أربعة"),
                                       QStringLiteral("خمسة")};
    for (int n = 3; n <= 5; ++n) {
        QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" %1").arg(n), kOneStepMs);
        QCOMPARE(words(), expectedWords.at(n - 3));
        QCOMPARE(visibleCells(), n);
        // The photograph waits until the voice has played: taking it loads the
        // machine enough to make the recorder miss samples.
        if (n == 4) {
            QTest::qWait(900);
            desktop::screenshot(desktop::densityName(QStringLiteral("counting-apple")));
        }
    }
    QCOMPARE(played.count(), 3);
    // The last voice plays out before the recording is read.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(qint64(voices_.at(5).size()) * 1000 / rate));

    QCOMPARE(cueTokens(heardSince(from)).join(u' '), QStringLiteral("3 4 5"));
}

void TestCountingE2E::builtInPicturesDuringACount() {
    // The boxes keep 3 and 5: a new count, with the pictures changed under it.
    click(QStringLiteral("Command1"));
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 3"), kOneStepMs);
    QCOMPARE(visibleCells(), 3);
    const struct {
        const char *option;
        const char *image;
        const char *shot;
    } choices[] = {{"Option4", "Image2", "counting-star"}, {"Option6", "Image4", "counting-fish"}};
    for (const auto &choice : choices) {
        click(QLatin1String(choice.option));
        QTRY_VERIFY_WITH_TIMEOUT(control<QRadioButton>(QLatin1String(choice.option))->isChecked(),
                                 2000);
        const Picture &picture = control<ImageBox>(QLatin1String(choice.image))->picture();
        QTRY_VERIFY_WITH_TIMEOUT(cellsHold(picture), 3 * counting::kPictureIntervalMs);
        QTest::qWait(100);
        desktop::screenshot(desktop::densityName(QLatin1String(choice.shot)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 5"),
                              kOneStepMs + counting::kCountIntervalMs);
    QVERIFY(control<QRadioButton>(QStringLiteral("Option6"))->isChecked());
    QTest::qWait(2500);
}

void TestCountingE2E::switchedOffVoicesAreCutOff() {
    auto *soundSwitch = control<QCheckBox>(QStringLiteral("Check1"));
    click(QStringLiteral("Check1"));
    QTRY_VERIFY_WITH_TIMEOUT(!soundSwitch->isChecked(), 2000);
    QCOMPARE(soundSwitch->text(), QStringLiteral("إيقاف الصوت"));

    auto *player = control<MediaPlayer>(QStringLiteral("MediaPlayer1"));
    QSignalSpy played(player, &MediaPlayer::played);
    const size_t from = recorder_->sampleCount();
    click(QStringLiteral("Command1"));
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 3"), kOneStepMs);
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 5"),
                              kOneStepMs + counting::kCountIntervalMs);
    QTest::qWait(500);
    // Each voice is started and cut off by the gate within its period.
    QCOMPARE(played.count(), 3);
    const auto heard = heardSince(from);
    for (const auto &[n, match] : heard) {
        const double playedMs = double(match.length) * 1000 / rate;
        qInfo("voice %d played %.1f ms", n, playedMs);
        QVERIFY2(!match.whole, qPrintable(QString::number(n)));
        QVERIFY2(playedMs <= kCutOffMs,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(n).arg(playedMs)));
    }
    // Nothing else sounded: the loud samples are those of the cut voices.
    const Recording recording = recorder_->recording();
    size_t loud = 0;
    for (size_t i = from; i < recording.samples.size(); ++i)
        if (std::abs(recording.samples[i]) > 4)
            ++loud;
    const double loudMs = double(loud) * 1000 / rate;
    qInfo("%.1f ms of sound in the three steps", loudMs);
    QVERIFY2(loudMs <= 3 * kCutOffMs, qPrintable(QString::number(loudMs)));

    click(QStringLiteral("Check1"));
    QTRY_VERIFY_WITH_TIMEOUT(soundSwitch->isChecked(), 2000);
    QCOMPARE(soundSwitch->text(), QStringLiteral("تشغيل الصوت"));
}

void TestCountingE2E::parentsPngFromThePicturesFolder() {
    // The session's home, with the pictures folder a parent keeps photos in.
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    if (!QFileInfo(pictures).isDir()) {
        QVERIFY(QDir().mkpath(pictures));
        madePictures_ = pictures;
    }
    QCOMPARE(CommonDialog::startFolder(), pictures);
    QCOMPARE(TestSeam::dialog(*form_).FileName, QString());
    // A photo of the garden: sky blue, with a yellow sun in the middle; and
    // beside it what else such a folder holds.
    QImage garden(160, 120, QImage::Format_RGB32);
    garden.fill(QColor(0x40, 0x90, 0xff));
    {
        QPainter painter(&garden);
        painter.setBrush(QColor(0xff, 0xe0, 0x00));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(40, 20, 80, 80));
    }
    const QString path = pictures + QStringLiteral("/garden.png");
    QVERIFY(garden.save(path, "PNG"));
    QVERIFY(garden.save(pictures + QStringLiteral("/2024 the whole family at the seaside.jpeg"),
                        "JPEG"));
    QVERIFY(QDir(pictures).mkpath(QStringLiteral("رحلة المدرسة")));

    // The dialog opens in the pictures folder: the name alone is typed.
    QString opened;
    bool answered = false;
    whenFileDialogShows(this, 900, [&](QFileDialog *open) {
        opened = open->directory().absolutePath();
        desktop::screenshot(desktop::densityName(QStringLiteral("counting-dialog-pictures")));
        desktop::type(QStringLiteral("garden.png"));
        desktop::key(QStringLiteral("Return"));
        answered = true;
    });
    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == form_.get(), 5000);
    QCOMPARE(opened, pictures);
    auto *personal = control<ImageBox>(QStringLiteral("Image5"));
    QTRY_VERIFY_WITH_TIMEOUT(personal->hasPicture(), 5000);
    QCOMPARE(TestSeam::dialog(*form_).FileName, path);
    // The photo on the screen, in its box: the sun in the middle, the sky at
    // a corner.
    QTest::qWait(300);
    const QImage screen = desktop::grabScreen();
    const QPoint centre = onScreen(personal);
    const QColor sun = screen.pixelColor(centre);
    const QColor sky = screen.pixelColor(
        centre - QPoint(personal->width() * 2 / 5, personal->height() * 2 / 5) * scale_);
    QVERIFY2(sun.red() > 220 && sun.green() > 190 && sun.blue() < 80, qPrintable(sun.name()));
    QVERIFY2(sky.blue() > 220 && sky.red() < 100, qPrintable(sky.name()));
}

void TestCountingE2E::personalPictureThroughTheRealDialog() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A picture a child might have drawn: orange with a green sun.
    QImage drawing(120, 100, QImage::Format_RGB32);
    drawing.fill(QColor(0xff, 0x80, 0x00));
    {
        QPainter painter(&drawing);
        painter.setBrush(QColor(0x00, 0xa0, 0x00));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(30, 20, 60, 60));
    }
    const QString path = folder.filePath(QStringLiteral("my-drawing.bmp"));
    QVERIFY(drawing.save(path, "BMP"));

    // The dialog runs its own event loop inside the click: what the child does
    // in it happens from a timer of that loop.
    WindowId dialog = 0;
    bool answered = false;
    whenFileDialogShows(this, 600, [&](QFileDialog *) {
        dialog = desktop::windowsNamed(QStringLiteral("^اختر ملف صورة$")).value(0);
        desktop::screenshot(desktop::densityName(QStringLiteral("counting-dialog")));
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "20", path});
        desktop::key(QStringLiteral("Return"));
        answered = true;
    });
    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QVERIFY2(dialog, "the dialog's window was not on the screen");
    QTRY_VERIFY_WITH_TIMEOUT(!desktop::exists(dialog), 5000);
    auto *personal = control<ImageBox>(QStringLiteral("Image5"));
    QTRY_VERIFY_WITH_TIMEOUT(personal->hasPicture(), 3000);
    QCOMPARE(TestSeam::dialog(*form_).FileName, path);

    click(QStringLiteral("Option7"));
    QTRY_VERIFY_WITH_TIMEOUT(control<QRadioButton>(QStringLiteral("Option7"))->isChecked(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(cellsHold(personal->picture()), 3 * counting::kPictureIntervalMs);
    QTest::qWait(200);
    const QString shot = desktop::densityName(QStringLiteral("counting-personal"));
    desktop::screenshot(shot);
    // The visible cells show the drawing: orange at a cell's corner, green at
    // its centre.
    const QImage screen = desktop::grabScreen();
    QVERIFY(!screen.isNull());
    auto *cell = control<ImageBox>(QStringLiteral("Image1(0)"));
    QVERIFY(cell->isVisible());
    const QPoint centre = onScreen(cell);
    const QPoint corner = centre - QPoint(cell->width() * 2 / 5, cell->height() * 2 / 5) * scale_;
    const QColor middle = screen.pixelColor(centre);
    const QColor edge = screen.pixelColor(corner);
    QVERIFY2(middle.green() > 120 && middle.red() < 60, qPrintable(middle.name()));
    QVERIFY2(edge.red() > 220 && edge.green() > 90 && edge.green() < 170 && edge.blue() < 60,
             qPrintable(edge.name()));
}

void TestCountingE2E::refusedPictureKeepsThePersonalOne() {
    // The drawing chosen before is in Image5 and in the grid.
    auto *personal = control<ImageBox>(QStringLiteral("Image5"));
    QVERIFY(personal->hasPicture());
    const Picture before = personal->picture();
    QVERIFY(cellsHold(before));

    // A bitmap that claims 100000 x 100000 pixels, under a name of blanks and
    // a quote, typed into the dialog key by key. (The display's keyboard map
    // has no Arabic letters for the typing tool; names of them are chosen
    // through the same dialog in the unit tests.)
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(&buffer, "BMP"));
    }
    qToLittleEndian<qint32>(100000, bmp.data() + 18);
    qToLittleEndian<qint32>(100000, bmp.data() + 22);
    const QString path = folder.filePath(QStringLiteral("Sara's  big picture.bmp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bmp), bmp.size());
    }

    QString said;
    bool typed = false, answered = false;
    QTimer poller;
    poller.setInterval(50);
    connect(&poller, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (qobject_cast<QFileDialog *>(modal) && !typed) {
            typed = true;
            QTimer::singleShot(600, this, [&] {
                desktop::type(path);
                desktop::key(QStringLiteral("Return"));
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && !answered) {
            answered = true;
            said = box->text();
            QTimer::singleShot(400, this, [&] {
                desktop::screenshot(
                    desktop::densityName(QStringLiteral("counting-picture-refused")));
                desktop::key(QStringLiteral("Return"));
                // Should the box have been the dialog's own, the dialog is
                // still open: cancel it, so that the comparison below fails.
                QTimer::singleShot(1500, this, [] {
                    if (qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                        desktop::key(QStringLiteral("Escape"));
                });
            });
        }
    });
    poller.start();
    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    // Back to the screen itself, which is shown modally as the menu shows it.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == form_.get(), 5000);
    poller.stop();
    QCOMPARE(TestSeam::dialog(*form_).FileName, path);
    QCOMPARE(said, CountingScreen::kPictureTooLarge);
    // The drawing stays, in Image5 and in the grid, on the screen too.
    QVERIFY(personal->picture() == before);
    QTest::qWait(700);
    QVERIFY(cellsHold(before));
    const QColor middle =
        desktop::grabScreen().pixelColor(onScreen(control<ImageBox>(QStringLiteral("Image1(0)"))));
    QVERIFY2(middle.green() > 120 && middle.red() < 60, qPrintable(middle.name()));
}

void TestCountingE2E::countGoesOnWhileASlowPhotoLoads() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("big.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray photo = slowJpegFile();
        QCOMPARE(file.write(photo), photo.size());
    }
    auto *personal = control<ImageBox>(QStringLiteral("Image5"));
    const Picture before = personal->picture();

    // From 1 to 5, typed; the end box still holds 5.
    click(QStringLiteral("Text1"));
    desktop::key(QStringLiteral("ctrl+a"));
    desktop::key(QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(control<QLineEdit>(QStringLiteral("Text1"))->text(),
                              QStringLiteral("1"), 2000);
    QCOMPARE(control<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("5"));

    // Each number as it comes: when, and whether the photo was loading then.
    struct Shown {
        QString numeral;
        qint64 atMs;
        bool loading;
    };
    QList<Shown> shown;
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection watching =
        connect(control<CaptionLabel>(QStringLiteral("Label1")), &CaptionLabel::change, this, [&] {
            shown.append({numeral(), clock.elapsed(), TestSeam::loadingPicture(*form_)});
        });
    bool busyPointer = false;
    qint64 loadStarted = -1, loadEnded = -1;
    QTimer loadWatch;
    loadWatch.setInterval(20);
    connect(&loadWatch, &QTimer::timeout, this, [&] {
        if (TestSeam::loadingPicture(*form_) && loadStarted < 0) {
            loadStarted = clock.elapsed();
            busyPointer = form_->cursor().shape() == Qt::BusyCursor;
            desktop::screenshot(desktop::densityName(QStringLiteral("counting-loading")));
        } else if (!TestSeam::loadingPicture(*form_) && loadStarted >= 0 && loadEnded < 0) {
            loadEnded = clock.elapsed();
        }
    });
    loadWatch.start();

    auto *player = control<MediaPlayer>(QStringLiteral("MediaPlayer1"));
    QSignalSpy played(player, &MediaPlayer::played);
    const size_t from = recorder_->sampleCount();
    click(QStringLiteral("Command1"));
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 1"), kOneStepMs);

    // The dialog opens while the count goes on; the path is typed and, late in
    // the second number's step, confirmed: the third falls due while the photo
    // is read.
    bool typed = false, confirmed = false;
    QTimer poller;
    poller.setInterval(20);
    connect(&poller, &QTimer::timeout, this, [&] {
        auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!typed) {
            if (!open || !open->isVisible())
                return;
            typed = true;
            QTimer::singleShot(300, this, [&] { desktop::type(path); });
            return;
        }
        if (!confirmed && shown.size() >= 2 && clock.elapsed() - shown.at(1).atMs >= 1500) {
            confirmed = true;
            desktop::key(QStringLiteral("Return"));
            poller.stop();
        }
    });
    poller.start();
    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(confirmed, 3 * kOneStepMs);
    QTRY_COMPARE_WITH_TIMEOUT(numeral(), QStringLiteral(" 5"), 3 * kOneStepMs);
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::loadingPicture(*form_), 20000);
    loadWatch.stop();
    disconnect(watching);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(qint64(voices_.at(5).size()) * 1000 / rate));

    QStringList log;
    for (const Shown &s : shown)
        log << QStringLiteral("%1 at %2%3").arg(s.numeral).arg(s.atMs).arg(s.loading ? " *" : "");
    qInfo("%s; the photo loaded from %lld to %lld ms", qPrintable(log.join(u',')), loadStarted,
          loadEnded);
    QCOMPARE(shown.size(), 5);
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(shown.at(n - 1).numeral, QStringLiteral(" %1").arg(n));
    // A number fell due while the photo was read, and came on time.
    QVERIFY2(std::any_of(shown.begin(), shown.end(), [](const Shown &s) { return s.loading; }),
             "no number fell due while the photo loaded");
    QVERIFY(busyPointer);
    for (int i = 1; i < shown.size(); ++i) {
        const qint64 step = shown.at(i).atMs - shown.at(i - 1).atMs;
        QVERIFY2(std::abs(step - counting::kCountIntervalMs) <= 250,
                 qPrintable(QStringLiteral("step %1 took %2 ms").arg(i).arg(step)));
    }
    // Every voice was heard, whole.
    QCOMPARE(played.count(), 5);
    QCOMPARE(cueTokens(heardSince(from)).join(u' '), QStringLiteral("1 2 3 4 5"));
    // And the photo arrived.
    QVERIFY(personal->hasPicture());
    QVERIFY(!(personal->picture() == before));
    QCOMPARE(form_->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) == nullptr);
}

void TestCountingE2E::nothingArrivesAfterTheScreenIsLeft() {
    // The slow photo with its last scan naming a Huffman table the file never
    // gives: refused as damaged, with a message, once it has been read.
    QByteArray photo = slowJpegFile();
    const qsizetype scan = photo.lastIndexOf(QByteArray("\xff\xda", 2));
    photo[scan + 6] = char((photo[scan + 6] & 0xf0) | 0x03);
    QCOMPARE(int(pictureloader::decodePicture(photo).refusal),
             int(pictureloader::Refusal::Damaged));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("damaged.jpg"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(photo), photo.size());
    }

    whenFileDialogShows(this, 300, [&](QFileDialog *) {
        desktop::type(path);
        desktop::key(QStringLiteral("Return"));
    });
    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(TestSeam::loadingPicture(*form_), 10000);
    // The back button while the photo is read: the screen goes, and the read
    // with it.
    click(QStringLiteral("Command4"));
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 3000);
    QVERIFY(!TestSeam::loadingPicture(*form_));
    QVERIFY2(QThreadPool::globalInstance()->activeThreadCount() > 0,
             "the photo was read before the screen was left");
    QThreadPool::globalInstance()->waitForDone();
    // No message comes, on the desktop or among this program's windows.
    QVERIFY2(!desktop::waitForWindow(desktop::exactName(QStringLiteral("Kelvaro")), 2000),
             "a message after the screen had gone");
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            QFAIL(qPrintable(box->text()));
}

QTEST_MAIN(TestCountingE2E)
#include "test_counting_e2e.moc"
