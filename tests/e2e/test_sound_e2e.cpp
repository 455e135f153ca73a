// Plays the program's cues into the session's null sink "kelvaro" and proves
// from a recording of its monitor that each was heard, whole or cut off where
// it should be, and how soon; that the sink rests between cues; and that a
// stalled server does not make the program hoard cues. Run through
// desktop-session.sh, on PulseAudio or on PipeWire.
#include "heardcues.h"
#include "soundrecorder.h"
#include "testprobes.h"

#include "countingscreen.h"
#include "quizscreen.h"
#include "sound/audiooutput.h"
#include "sound/cues.h"
#include "sound/mediaplayer.h"
#include "sound/soundbank.h"
#include "tablescreen.h"
#include "threadswitches.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The server's acknowledgement of a cue takes well under a millisecond as a
// rule, and a new cue follows the one it cuts off without a gap (the medians
// are held to 5 ms); one cue may wait longer for the server to be scheduled on
// a machine busy with other work.
constexpr double worstDeliveryMs = 50;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wake-ups of the output's libpulse thread: the threads named "threaded-ml"
// other than the recorder's.
long outputThreadSwitches(pid_t recorderThread) {
    return threadSwitches([recorderThread](int thread, const QByteArray &name) {
        return thread != recorderThread && name == "threaded-ml";
    });
}

// The state of the sink "kelvaro" as the server reports it: "RUNNING",
// "IDLE", "SUSPENDED", or empty if it cannot be told.
QString sinkState() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return {};
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields.at(1) == "kelvaro")
            return QString::fromLatin1(fields.last().trimmed());
    }
    return {};
}

// This process's resident memory, in KiB.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Whether the recording holds `count` samples of `cue` from `cueAt` at `at`,
// to within rounding.
bool holdsAt(const std::vector<int16_t> &recording, size_t at, std::span<const int16_t> cue,
             size_t cueAt, size_t count) {
    if (at + count > recording.size() || cueAt + count > cue.size())
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (std::abs(recording[at + i] - cue[cueAt + i]) > 2)
            return false;
    }
    return true;
}

// What became of the rest of a cue that stopped matching where it was not cut
// off: silence put in its midst (a cycle the server played empty), or a part
// of it missing (samples the recording lost), and how its pieces arrived there.
QString whatCut(const Recording &recording, const CueMatch &match, std::span<const int16_t> cue) {
    const std::vector<int16_t> &samples = recording.samples;
    const size_t at = match.start + match.length;
    const double msPerSample = 1000.0 / recording.rate;
    QString what = QStringLiteral("matched %1 of %2 ms")
                       .arg(double(match.length) * msPerSample)
                       .arg(double(cue.size()) * msPerSample);
    constexpr size_t probe = 64;
    size_t silent = 0;
    while (at + silent < samples.size() && std::abs(samples[at + silent]) <= 4)
        ++silent;
    if (silent > 0 && holdsAt(samples, at + silent, cue, match.length, probe))
        what += QStringLiteral(", then %1 ms of silence and the rest")
                    .arg(double(silent) * msPerSample);
    for (size_t missing = 1; missing < cue.size() - match.length; ++missing) {
        if (holdsAt(samples, at, cue, match.length + missing, probe)) {
            what += QStringLiteral(", then the rest less %1 ms").arg(double(missing) * msPerSample);
            break;
        }
    }
    for (size_t i = 1; i < recording.pieces.size(); ++i) {
        if (recording.pieces[i].end >= at) {
            const Recording::Piece &before = recording.pieces[i - 1];
            const Recording::Piece &piece = recording.pieces[i];
            what +=
                QStringLiteral("; its piece of %1 ms arrived %2 ms after the one before")
                    .arg(double(piece.end - before.end) * msPerSample)
                    .arg(std::chrono::duration<double, std::milli>(piece.arrived - before.arrived)
                             .count());
            break;
        }
    }
    return what;
}

} // namespace

class TestSoundE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sinkRestsWhileNoCuePlays();
    void tenCuesInARowAreAllHeard();
    void newCueCutsOffThePlayingOne();
    void cueAfterManyStopsIsHeard();
    void stopCutsOffOnlyItsOwnCue();
    void closingScreenSilencesItsCue();
    void idleOutputDoesNotWakeUp();
    void firstSampleReachesServerAtOnce();
    void stalledServerMakesNoHoard();

private:
    struct Heard {
        QString sequence; // "2 4 2-": the cues found in order, "-" marking one cut off
        std::vector<CueMatch> matches;
        std::vector<QString> names; // of the cues matched
        Recording recording;
    };

    // Asserts that the cut-off cue played for as long as it was asked to, and
    // that silence followed. It may fall short by as much as its samples took
    // to reach the server, `lateMs` (measured on its own, see worstDeliveryMs).
    void verifyCutOff(const Heard &heard, const CueMatch &cue, Clock::duration asked,
                      double lateMs);
    // Plays the cue and waits until the server has acknowledged its samples.
    [[nodiscard]] bool play(MediaPlayer &player, const QString &name);
    // The cues recorded since sample `from`, once the recording has caught up.
    Heard heardSince(size_t from, Clock::duration settle = 400ms);
    // What was heard, told in full if it is not `expected`: how each cue that
    // was cut short lost the rest.
    QString heardAs(const Heard &heard, const QString &expected) const;
    double seconds(const QString &name) const { return double(cues_.at(name).size()) / rate; }
    // How long the cue must play before its opening can be found in a recording.
    Clock::duration openingDuration(const QString &name) const;

    static constexpr int rate = AudioOutput::rate;
    const QString two_ = QStringLiteral("\\2.mp3");
    const QString four_ = QStringLiteral("\\4.mp3");
    std::map<QString, std::vector<int16_t>> cues_; // as a player sends them
    std::unique_ptr<SoundRecorder> recorder_;
    std::unique_ptr<TableScreen> screen_; // the screen whose player plays most cues
    MediaPlayer *player_ = nullptr;
    std::vector<Clock::time_point> requests_; // of every cue played, in order
    std::vector<double> deliveryMs_;
    AudioOutput::Underflows underflowsBefore_; // at the start of the running test
};

void TestSoundE2e::initTestCase() {
    // The program's sound files lie beside the program, and so does this test.
    QVERIFY2(QFile::exists(MediaPlayer::pathFor(two_)), qPrintable(MediaPlayer::pathFor(two_)));
    screen_ = std::make_unique<TableScreen>(nullptr);
    player_ = screen_->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
    QVERIFY(player_);
    MediaPlayer::prepare();
    QTRY_VERIFY_WITH_TIMEOUT(TestSeam::isReady(AudioOutput::instance()), 5000);
    for (const QString &name : {two_, four_}) {
        const QString path = MediaPlayer::pathFor(name);
        QTRY_VERIFY_WITH_TIMEOUT(SoundBank::instance().contains(path), 5000);
        const std::shared_ptr<const Pcm> sound = SoundBank::instance().sound(path);
        QVERIFY(sound);
        cues_[name] = scaledBy(sound->samples, 0.5); // a player's volume is 50 of 100
    }
    QVERIFY2(seconds(two_) > 0.2, "the cut-off needs a right-answer cue longer than 0.2 s");

    recorder_ = recordTheSink(rate);
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->isConnected(), 5000);

    // The server holds the longest of the program's cues whole, with the 50 ms
    // of silence that ends every cue, however late the program is scheduled.
    size_t longest = 0;
    for (const QString &name : cues::names()) {
        const QString path = MediaPlayer::pathFor(name);
        QTRY_VERIFY_WITH_TIMEOUT(SoundBank::instance().contains(path), 5000);
        if (const std::shared_ptr<const Pcm> sound = SoundBank::instance().sound(path))
            longest = std::max(longest, sound->samples.size());
    }
    const size_t buffer = TestSeam::bufferSamples(AudioOutput::instance());
    qInfo("the server's buffer holds %.2f s, the longest cue %.2f s", double(buffer) / rate,
          double(longest) / rate);
    QVERIFY2(buffer >= longest + rate / 20, qPrintable(QString::number(buffer)));
}

void TestSoundE2e::init() {
    underflowsBefore_ = TestSeam::underflows(AudioOutput::instance());
}

void TestSoundE2e::cleanup() {
    // The server never ran out of a cue while it still had sound to play.
    const AudioOutput::Underflows now = TestSeam::underflows(AudioOutput::instance());
    const auto during = now.duringCue - underflowsBefore_.duringCue;
    const auto after = now.afterCue - underflowsBefore_.afterCue;
    qInfo("underflows: %llu during a cue, %llu after one", static_cast<unsigned long long>(during),
          static_cast<unsigned long long>(after));
    QCOMPARE(during, uint64_t(0));
}

Clock::duration TestSoundE2e::openingDuration(const QString &name) const {
    const double seconds = double(openingEnd(cues_.at(name))) / rate;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void TestSoundE2e::cleanupTestCase() {
    // Destroyed before the output, which lives until the end of the process.
    screen_.reset();
    recorder_.reset();
}

bool TestSoundE2e::play(MediaPlayer &player, const QString &name) {
    const uint64_t before = TestSeam::lastDelivery(AudioOutput::instance()).cue;
    const Clock::time_point requested = Clock::now();
    player.play(name);
    requests_.push_back(requested);
    const Clock::time_point deadline = requested + 1s;
    while (Clock::now() < deadline) {
        const AudioOutput::Delivery delivery = TestSeam::lastDelivery(AudioOutput::instance());
        if (delivery.cue > before && delivery.acknowledged) {
            deliveryMs_.push_back(milliseconds(*delivery.acknowledged - requested));
            return true;
        }
        std::this_thread::sleep_for(100us);
    }
    qWarning("the server never acknowledged %s", qPrintable(name));
    return false;
}

TestSoundE2e::Heard TestSoundE2e::heardSince(size_t from, Clock::duration settle) {
    std::this_thread::sleep_for(settle);
    Heard heard;
    heard.recording = recorder_->recording();
    QStringList tokens;
    std::vector<QString> names;
    for (const auto &[name, match] : cuesSince(heard.recording, from, cues_)) {
        names.push_back(name);
        tokens.append(cueToken(
            QString(name).remove(QStringLiteral(".mp3")).remove(QLatin1Char('\\')), match));
        heard.matches.push_back(match);
    }
    heard.sequence = tokens.join(QLatin1Char(' '));
    heard.names = names;
    return heard;
}

QString TestSoundE2e::heardAs(const Heard &heard, const QString &expected) const {
    if (heard.sequence != expected) {
        for (size_t i = 0; i < heard.matches.size(); ++i) {
            if (!heard.matches[i].whole)
                qInfo("cue %zu of \"%s\" cut short: %s", i + 1, qPrintable(heard.sequence),
                      qPrintable(
                          whatCut(heard.recording, heard.matches[i], cues_.at(heard.names.at(i)))));
        }
    }
    return heard.sequence;
}

void TestSoundE2e::sinkRestsWhileNoCuePlays() {
    // Listening would keep the sink awake.
    recorder_->setPaused(true);
    auto listenAgain = qScopeGuard([this] { recorder_->setPaused(false); });
    // From start-up: the output is ready, yet nothing has played.
    QTRY_COMPARE_WITH_TIMEOUT(sinkState(), QStringLiteral("SUSPENDED"), 10000);

    // After a cue: the sink plays it, then rests. The stream is corked 2 s
    // after the cue's end, and the server suspends the sink 1 s later.
    QVERIFY(play(*player_, two_));
    const Clock::time_point requested = requests_.back();
    QVERIFY2(deliveryMs_.back() <= worstDeliveryMs,
             qPrintable(QString::number(deliveryMs_.back())));
    QCOMPARE(sinkState(), QStringLiteral("RUNNING"));
    std::this_thread::sleep_until(requested + std::chrono::duration<double>(seconds(two_)));
    QTRY_COMPARE_WITH_TIMEOUT(sinkState(), QStringLiteral("SUSPENDED"), 10000);
    const double restedAfterS =
        std::chrono::duration<double>(Clock::now() - requested).count() - seconds(two_);
    qInfo("the sink suspended %.1f s after the cue ended", restedAfterS);
    QVERIFY2(restedAfterS >= 2, qPrintable(QString::number(restedAfterS)));

    // And plays the next cue whole, once listening has woken it again.
    recorder_->setPaused(false);
    listenAgain.dismiss();
    const size_t paused = recorder_->sampleCount();
    QTRY_VERIFY_WITH_TIMEOUT(recorder_->sampleCount() > paused + rate / 10, 5000);
    const size_t from = recorder_->sampleCount();
    QVERIFY(play(*player_, four_));
    QVERIFY2(deliveryMs_.back() <= worstDeliveryMs,
             qPrintable(QString::number(deliveryMs_.back())));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(four_)));
    QCOMPARE(heardAs(heardSince(from), QStringLiteral("4")), QStringLiteral("4"));
}

void TestSoundE2e::tenCuesInARowAreAllHeard() {
    const size_t from = recorder_->sampleCount();
    for (int i = 0; i < 10; ++i) {
        QVERIFY(play(*player_, two_));
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds(two_)) + 150ms);
    }
    const Heard heard = heardSince(from);
    QCOMPARE(heardAs(heard, QStringLiteral("2 2 2 2 2 2 2 2 2 2")),
             QStringLiteral("2 2 2 2 2 2 2 2 2 2"));
    // Each cue ran out in its trailing silence, and the output saw it there.
    const uint64_t endsSeen =
        TestSeam::underflows(AudioOutput::instance()).afterCue - underflowsBefore_.afterCue;
    QVERIFY2(endsSeen >= 10, qPrintable(QString::number(endsSeen)));
}

void TestSoundE2e::newCueCutsOffThePlayingOne() {
    // Several cut-offs, at various moments of the right-answer cue: each must be
    // heard as such, and the median holds the tight bounds, since a server that
    // is scheduled late on a busy machine may play one period of silence (about
    // 12 ms on PipeWire) between the two cues now and then.
    std::vector<double> gapsMs;
    std::vector<double> offsetsMs;
    for (const auto after : {100ms, 130ms, 160ms, 115ms, 145ms}) {
        const size_t from = recorder_->sampleCount();
        QVERIFY(play(*player_, two_));
        const Clock::time_point twoRequested = requests_.back();
        std::this_thread::sleep_until(twoRequested + after);
        QVERIFY(play(*player_, four_));
        const Clock::time_point fourRequested = requests_.back();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds(four_)));

        const Heard heard = heardSince(from);
        QCOMPARE(heardAs(heard, QStringLiteral("2- 4")), QStringLiteral("2- 4"));
        const CueMatch &two = heard.matches.at(0);
        const CueMatch &four = heard.matches.at(1);
        // The right-answer cue sounds up to the wrong-answer cue, and none of it
        // is left under the new cue (which matched whole).
        const double gapMs = (double(four.start) - double(two.start + two.length)) * 1000 / rate;
        // The new cue starts as far into the old one as it was asked for later.
        const double apartMs = double(four.start - two.start) * 1000 / rate;
        const double offsetMs = std::abs(apartMs - milliseconds(fourRequested - twoRequested));
        QVERIFY2(gapMs <= worstDeliveryMs && offsetMs <= worstDeliveryMs,
                 qPrintable(QStringLiteral("cut off after %1 ms: a gap of %2 ms, %3 ms late")
                                .arg(after.count())
                                .arg(gapMs)
                                .arg(offsetMs)));
        gapsMs.push_back(gapMs);
        offsetsMs.push_back(offsetMs);
    }
    const double gapMedian = median(gapsMs);
    const double offsetMedian = median(offsetsMs);
    qInfo("cut-off, %zu times: the old cue stops a median %.2f ms (at most %.2f ms) before the "
          "new cue starts, which starts a median %.2f ms (at most %.2f ms) off its time",
          gapsMs.size(), gapMedian, *std::max_element(gapsMs.begin(), gapsMs.end()), offsetMedian,
          *std::max_element(offsetsMs.begin(), offsetsMs.end()));
    QVERIFY2(gapMedian <= 5, qPrintable(QString::number(gapMedian)));
    QVERIFY2(offsetMedian < 15, qPrintable(QString::number(offsetMedian)));
}

void TestSoundE2e::cueAfterManyStopsIsHeard() {
    const size_t from = recorder_->sampleCount();
    for (int i = 0; i < 50; ++i)
        player_->stop();
    QVERIFY(play(*player_, two_));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(two_)));
    QCOMPARE(heardAs(heardSince(from), QStringLiteral("2")), QStringLiteral("2"));
}

void TestSoundE2e::stopCutsOffOnlyItsOwnCue() {
    const size_t from = recorder_->sampleCount();
    {
        // Another screen's player, whose cue this player cuts off: stopping it
        // or closing its screen then leaves this player's cue alone.
        QuizScreen otherScreen(nullptr);
        auto &other = *otherScreen.findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
        QVERIFY(play(other, four_));
        std::this_thread::sleep_for(openingDuration(four_) + 50ms);
        QVERIFY(play(*player_, two_));
        std::this_thread::sleep_for(100ms);
        other.stop();
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(two_)));
    QVERIFY(play(*player_, two_));
    const Clock::time_point requested = requests_.back();
    std::this_thread::sleep_until(requested + 150ms);
    const Clock::time_point stopped = Clock::now();
    player_->stop();

    const Heard heard = heardSince(from);
    QCOMPARE(heardAs(heard, QStringLiteral("4- 2 2-")), QStringLiteral("4- 2 2-"));
    verifyCutOff(heard, heard.matches.at(2), stopped - requested, deliveryMs_.back());
}

void TestSoundE2e::closingScreenSilencesItsCue() {
    const size_t from = recorder_->sampleCount();
    auto *screen = new CountingScreen(nullptr);
    auto *player = screen->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1"));
    QVERIFY(play(*player, two_));
    const Clock::time_point requested = requests_.back();
    std::this_thread::sleep_until(requested + 150ms);
    const Clock::time_point closed = Clock::now();
    delete screen;

    const Heard heard = heardSince(from);
    QCOMPARE(heardAs(heard, QStringLiteral("2-")), QStringLiteral("2-"));
    verifyCutOff(heard, heard.matches.at(0), closed - requested, deliveryMs_.back());

    // The output, which that cue was playing on, serves the next screen's player.
    const size_t next = recorder_->sampleCount();
    CountingScreen nextScreen(nullptr);
    QVERIFY(play(*nextScreen.findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1")), four_));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(four_)));
    QCOMPARE(heardAs(heardSince(next), QStringLiteral("4")), QStringLiteral("4"));
}

void TestSoundE2e::verifyCutOff(const Heard &heard, const CueMatch &cue, Clock::duration asked,
                                double lateMs) {
    const double playedMs = double(cue.length) * 1000 / rate;
    const double askedMs = milliseconds(asked);
    QVERIFY2(playedMs - askedMs < 15 && askedMs - playedMs < 15 + lateMs,
             qPrintable(QStringLiteral("played %1 ms of %2 ms, its samples %3 ms late")
                            .arg(playedMs)
                            .arg(askedMs)
                            .arg(lateMs)));
    const std::vector<int16_t> &samples = heard.recording.samples;
    const size_t cut = cue.start + cue.length;
    const auto loud = std::find_if(samples.begin() + cut, samples.end(),
                                   [](int16_t s) { return std::abs(s) > 4; });
    QVERIFY2(loud == samples.end(),
             qPrintable(QStringLiteral("sound %1 ms after the cut")
                            .arg(double(loud - samples.begin() - cut) * 1000 / rate)));
}

void TestSoundE2e::idleOutputDoesNotWakeUp() {
    QVERIFY(play(*player_, two_));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(two_)) + 200ms);
    const pid_t recorderThread = recorder_->threadId();
    const long before = outputThreadSwitches(recorderThread);
    std::this_thread::sleep_for(1s);
    const long wakeUps = outputThreadSwitches(recorderThread) - before;
    QVERIFY2(wakeUps <= 2, qPrintable(QString::number(wakeUps)));
}

void TestSoundE2e::firstSampleReachesServerAtOnce() {
    // More cues, now cutting each other off at various moments, for the figures.
    const size_t from = recorder_->sampleCount();
    const size_t firstRequest = requests_.size();
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString &name = i % 2 ? four_ : two_;
        QVERIFY(play(*player_, name));
        expected.append(i % 2 ? QStringLiteral("4") : QStringLiteral("2"));
        std::this_thread::sleep_for(openingDuration(name) +
                                    std::chrono::milliseconds(20 + 37 * (i % 5)));
    }
    player_->stop();
    const Heard heard = heardSince(from);
    QCOMPARE(QString(heard.sequence).remove(QLatin1Char('-')), expected.join(QLatin1Char(' ')));

    std::vector<double> heardMs;
    for (size_t i = 0; i < heard.matches.size(); ++i)
        heardMs.push_back(milliseconds(heard.recording.timeOf(heard.matches[i].start) -
                                       requests_.at(firstRequest + i)));
    const double deliveryMedian = median(deliveryMs_);
    const double deliveryMax = *std::max_element(deliveryMs_.begin(), deliveryMs_.end());
    qInfo("play() to the server's acknowledgement of the first sample, %zu cues: median %.3f ms, "
          "max %.3f ms",
          deliveryMs_.size(), deliveryMedian, deliveryMax);
    qInfo("play() to the first sample arriving from the monitor, %zu cues: median %.1f ms, max "
          "%.1f ms",
          heardMs.size(), median(heardMs), *std::max_element(heardMs.begin(), heardMs.end()));
    QVERIFY2(deliveryMedian <= 5, qPrintable(QString::number(deliveryMedian)));
    QVERIFY2(deliveryMax <= worstDeliveryMs, qPrintable(QString::number(deliveryMax)));
}

void TestSoundE2e::stalledServerMakesNoHoard() {
    const QList<QByteArray> pids = qgetenv("KELVARO_SOUND_SERVER_PIDS").split(' ');
    const pid_t server = pids.first().toInt();
    QVERIFY2(server > 0, "desktop-session.sh names the sound server's process");
    AudioOutput &output = AudioOutput::instance();
    // Long cues, each of them as much as the output sends at once.
    auto sound = std::make_shared<Pcm>();
    sound->rate = rate;
    sound->samples.resize(20 * rate);
    for (size_t i = 0; i < sound->samples.size(); ++i)
        sound->samples[i] = int16_t(8000 * std::sin(double(i) * 2 * M_PI * 440 / rate));
    const int voice = AudioOutput::newVoice();
    const uint64_t droppedBefore = TestSeam::droppedCues(output);
    const long residentBefore = residentKiB();

    QCOMPARE(::kill(server, SIGSTOP), 0);
    auto resume = qScopeGuard([server] { ::kill(server, SIGCONT); });
    int asked = 0;
    for (const Clock::time_point end = Clock::now() + 3s; Clock::now() < end; ++asked) {
        output.play(voice, sound, 0.5);
        std::this_thread::sleep_for(10ms);
    }
    const long grownKiB = residentKiB() - residentBefore;
    const uint64_t dropped = TestSeam::droppedCues(output) - droppedBefore;
    qInfo("server stopped for 3 s: %d cues of %.1f MB asked for, %llu dropped, memory grew "
          "%.1f MB",
          asked, double(sound->samples.size()) * sizeof(int16_t) / 1e6,
          static_cast<unsigned long long>(dropped), double(grownKiB) / 1024);
    QVERIFY(TestSeam::isReady(output));
    QVERIFY2(dropped > 0 && dropped < uint64_t(asked), qPrintable(QString::number(dropped)));
    // A handful of cues, not the hundreds asked for.
    QVERIFY2(grownKiB < 40 * 1024, qPrintable(QString::number(grownKiB)));

    QCOMPARE(::kill(server, SIGCONT), 0);
    resume.dismiss();
    // Once the server has caught up, the next cue plays, whole.
    QTRY_VERIFY_WITH_TIMEOUT(TestSeam::lastDelivery(output).acknowledged, 10000);
    // A resumed server catches up on the time it lost, running through what it
    // holds of the stale cues faster than they reach it: underflows in them
    // are its (and may be told a while later), and only the next cue is held
    // to none.
    for (const Clock::time_point end = Clock::now() + 5s; Clock::now() < end;) {
        underflowsBefore_ = TestSeam::underflows(output);
        std::this_thread::sleep_for(300ms);
        const AudioOutput::Underflows now = TestSeam::underflows(output);
        if (now.duringCue == underflowsBefore_.duringCue &&
            now.afterCue == underflowsBefore_.afterCue)
            break;
    }
    const size_t from = recorder_->sampleCount();
    QVERIFY(play(*player_, two_));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds(two_)));
    const Heard heard = heardSince(from);
    QCOMPARE(heardAs(heard, QStringLiteral("2")), QStringLiteral("2"));
    QCOMPARE(TestSeam::droppedCues(output) - droppedBefore, dropped);
}

QTEST_MAIN(TestSoundE2e)
#include "test_sound_e2e.moc"
