// Installs the built program into a temporary prefix, as `cmake --install`
// does for a user, and runs the installed copy through its launcher on the
// PATH on the test desktop: it must start, read every sound file from its own
// application folder, and sound a cue from there. Run through desktop-session.sh.
#include "desktop.h"
#include "soundmatch.h"
#include "soundrecorder.h"

#include "look.h"
#include "mainmenu.h"
#include "sound/cues.h"
#include "sound/mp3decoder.h"
#include "twips.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

using desktop::WindowId;

namespace {

// The files of a folder that some process reads, seen through inotify.
class ReadWatch {
public:
    explicit ReadWatch(const QStringList &folders) : fd_(inotify_init1(IN_NONBLOCK)) {
        for (const QString &folder : folders) {
            const int watch =
                inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_ACCESS);
            if (watch >= 0)
                folders_.insert(watch, folder);
        }
    }
    ~ReadWatch() { close(fd_); }
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool isWatching() const { return fd_ >= 0 && !folders_.isEmpty(); }

    // Collects what has been read since the last call; paths in full.
    const QSet<QString> &read() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    read_.insert(folders_.value(event->wd) + QLatin1Char('/') +
                                 QString::fromUtf8(event->name));
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return read_;
    }

private:
    int fd_;
    QHash<int, QString> folders_;
    QSet<QString> read_;
};

double peakOf(const Recording &recording) {
    int peak = 0;
    for (const int16_t sample : recording.samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

} // namespace

class TestInstallE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installedProgramStartsAndReadsItsSounds();
    void installedProgramSpeaksOnTheCountingScreen();
    void cleanupTestCase();

private:
    QString appDir() const { return prefix_.filePath(QStringLiteral("lib/kelvaro")); }

    QTemporaryDir prefix_;
    QProcess program_;
    std::unique_ptr<ReadWatch> watch_;
};

void TestInstallE2E::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through desktop-session.sh");
    QVERIFY(prefix_.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KELVARO_CMAKE),
                  {"--install", KELVARO_BUILD_DIR, "--prefix", prefix_.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QFileInfo launcher(prefix_.filePath(QStringLiteral("bin/kelvaro")));
    QVERIFY(launcher.isSymLink());
    QCOMPARE(launcher.canonicalFilePath(), QDir(appDir()).canonicalPath() + "/kelvaro");
}

void TestInstallE2E::installedProgramStartsAndReadsItsSounds() {
    watch_ = std::make_unique<ReadWatch>(QStringList{appDir(), appDir() + QStringLiteral("/wav")});
    QVERIFY(watch_->isWatching());

    // Started by name, as a desktop entry's Exec=kelvaro starts it.
    QProcessEnvironment env = desktop::programEnvironment();
    env.insert(QStringLiteral("PATH"), prefix_.filePath(QStringLiteral("bin")) + ":/usr/bin:/bin");
    // As a user starts it: no setting points it at the build's sounds.
    env.remove(QStringLiteral("KELVARO_SOUND_DIR"));
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral("/bin/sh"), {"-c", "exec kelvaro"});
    QVERIFY(program_.waitForStarted());

    const WindowId splash = desktop::waitForWindow(QStringLiteral("^ {49}Kelvaro$"), 10000);
    QVERIFY(splash);
    QVERIFY(desktop::waitUntilDrawn(splash, 3000));
    const QString exe =
        QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(program_.processId()));
    QCOMPARE(exe, QDir(appDir()).canonicalPath() + "/kelvaro");

    // It decodes every sound file at start-up, from the folder it runs from.
    QSet<QString> expected;
    for (const QString &name : cues::names()) {
        QString relative = name;
        expected.insert(appDir() + relative.replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    QTRY_VERIFY_WITH_TIMEOUT(watch_->read().contains(expected), 20000);
}

void TestInstallE2E::installedProgramSpeaksOnTheCountingScreen() {
    const WindowId menu = desktop::waitForWindow(QStringLiteral("^ {64}Kelvaro$"), 10000);
    QVERIFY(menu);
    QVERIFY(desktop::waitUntilDrawn(menu, 3000));

    // Where the counting command lies, from a main menu built here with the
    // same fonts and style (off-screen).
    look::applyApplicationLook(*qApp);
    MainMenu replica;
    replica.show();
    const qreal scale = replica.devicePixelRatioF();
    QMenuBar *bar = replica.menuBar();
    auto *arkam = replica.findChild<QAction *>(QStringLiteral("arkam"));
    const QPoint inMenu = bar->mapTo(&replica, bar->actionGeometry(arkam).center());
    desktop::click(desktop::geometry(menu).topLeft() + inMenu * scale);

    const WindowId screen = desktop::waitForWindow(QStringLiteral("تعلم الأعداد$"), 5000);
    QVERIFY(screen);
    QVERIFY(desktop::waitUntilDrawn(screen, 3000));
    const QPoint origin = desktop::geometry(screen).topLeft();
    const QPoint startBox = origin + twipsRect(9840, 3120, 615, 450).center() * scale;
    const QPoint endBox = origin + twipsRect(8280, 3120, 615, 465).center() * scale;
    const QPoint startButton = origin + twipsRect(4200, 7920, 1575, 855).center() * scale;

    SoundRecorder recorder("", "kelvaro.monitor", 44100);
    desktop::click(startBox);
    desktop::key(QStringLiteral("1"));
    desktop::click(endBox);
    desktop::key(QStringLiteral("3"));
    desktop::click(startButton);

    // The first step of the count says "one" from the installed wav/1.mp3.
    const std::optional<Pcm> one = decodeMp3(appDir() + QStringLiteral("/wav/1.mp3"));
    QVERIFY(one);
    const std::vector<int16_t> cue = scaledBy(one->samples, 0.5);
    QTRY_VERIFY_WITH_TIMEOUT(peakOf(recorder.recording()) > 1000, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!findCue(recorder.recording().samples, cue).empty(), 5000);
}

void TestInstallE2E::cleanupTestCase() {
    desktop::stopProcess(program_);
}

QTEST_MAIN(TestInstallE2E)
#include "test_install_e2e.moc"
