// The sound output without a sound server, with one that appears later and
// with one that restarts: cues asked for without a server return at once and
// are silent, and cues sound again once a server is there. The test runs its
// own PulseAudio server, with a null sink "late", on a socket of its own.
#include "soundmatch.h"
#include "soundrecorder.h"
#include "testprobes.h"

#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "sound/soundbank.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A request without a server only notes the cue (tens of microseconds); on a
// machine busy with other work the thread may still lose the processor for a
// few milliseconds meanwhile.
constexpr auto atOnce = 20ms;

class TestSoundReconnect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void cueWithoutServerReturnsAtOnce();
    void cuesSoundOnceServerAppears();
    void cuesSoundAgainAfterServerRestarts();

private:
    bool startServer();
    void stopServer();
    // Plays the cue, again and again, until it is recorded whole: how many plays
    // that took, or 0 if it did not happen within 5 s.
    int playsUntilHeard();

    QTemporaryDir dir_;
    QString socket_;
    QProcess server_;
    QWidget screen_;
    MediaPlayer *player_ = nullptr;
    std::vector<int16_t> cue_;
    const QString name_ = QStringLiteral("\\2.mp3");
};

void TestSoundReconnect::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("runtime")));
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    socket_ = dir_.filePath(QStringLiteral("native"));
    // Before the output first connects: from now on it looks for this server only.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket_));

    player_ = new MediaPlayer(&screen_);
    MediaPlayer::prepare();
    const std::shared_ptr<const Pcm> sound =
        SoundBank::instance().sound(MediaPlayer::pathFor(name_));
    QVERIFY(sound);
    cue_ = scaledBy(sound->samples, 0.5); // a player's volume is 50 of 100
}

void TestSoundReconnect::cleanupTestCase() {
    delete player_;
    stopServer();
}

bool TestSoundReconnect::startServer() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // Away from the session's bus, where the session's own server holds the name.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--log-level=error"), QStringLiteral("--enable-memfd=no"),
                   QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                       .arg(socket_),
                   QStringLiteral("--load=module-null-sink sink_name=late rate=44100 channels=1")});
    if (!server_.waitForStarted(5000))
        return false;
    for (int i = 0; i < 100; ++i) {
        QProcess probe;
        probe.start(
            QStringLiteral("pactl"),
            {QStringLiteral("-s"), QStringLiteral("unix:") + socket_, QStringLiteral("info")});
        if (probe.waitForFinished(2000) && probe.exitCode() == 0)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void TestSoundReconnect::stopServer() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

int TestSoundReconnect::playsUntilHeard() {
    SoundRecorder recorder("unix:" + socket_.toStdString(), "late.monitor", AudioOutput::rate);
    const auto cueDuration = std::chrono::duration<double>(double(cue_.size()) / AudioOutput::rate);
    const Clock::time_point deadline = Clock::now() + 5s;
    // A new recording stream delivers nothing for its first few hundred
    // milliseconds, not even what plays meanwhile.
    while (!recorder.isRecording() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    for (int plays = 1; Clock::now() < deadline; ++plays) {
        player_->play(name_);
        std::this_thread::sleep_for(cueDuration + 200ms);
        const Recording recording = recorder.recording();
        const std::vector<CueMatch> matches = findCue(recording.samples, cue_);
        if (std::any_of(matches.begin(), matches.end(), [](const CueMatch &m) { return m.whole; }))
            return plays;
    }
    return 0;
}

void TestSoundReconnect::cueWithoutServerReturnsAtOnce() {
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point requested = Clock::now();
        player_->play(name_);
        player_->stop();
        QVERIFY(Clock::now() - requested < atOnce);
    }
    QVERIFY(!TestSeam::isReady(AudioOutput::instance()));
}

void TestSoundReconnect::cuesSoundOnceServerAppears() {
    QVERIFY(startServer());
    // Connection attempts are at most one a second; once that second is past,
    // the next cue connects and is heard.
    std::this_thread::sleep_for(1500ms);
    QCOMPARE(playsUntilHeard(), 1);
}

void TestSoundReconnect::cuesSoundAgainAfterServerRestarts() {
    QVERIFY(TestSeam::isReady(AudioOutput::instance()));
    stopServer();
    QTRY_VERIFY_WITH_TIMEOUT(!TestSeam::isReady(AudioOutput::instance()), 5000);
    const Clock::time_point requested = Clock::now();
    player_->play(name_);
    QVERIFY(Clock::now() - requested < atOnce);

    QVERIFY(startServer());
    std::this_thread::sleep_for(1500ms);
    QCOMPARE(playsUntilHeard(), 1);
}

QTEST_MAIN(TestSoundReconnect)
#include "sound_reconnect_e2e.moc"
