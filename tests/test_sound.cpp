/*
 * Checks the sound code from MP3 bytes up to the player's signals: decoding, cue names and files,
 * loading of the sound libraries, folder lookup, the player, the output and the sound bank. Two
 * embedded MP3 files are written to a temporary directory before the tests, and many tests then
 * decode, play or copy them. Probes in the unnamed namespace measure pitch, loudness, standard
 * error and threads, so that silence and idleness can be tested as well as results. The player
 * tests share the process-wide output and sound bank, and they expect a machine with both sound
 * libraries installed but no sound server to connect to.
 */
#include "sound/audiooutput.h"
#include "sound/cues.h"
#include "sound/mediaplayer.h"
#include "sound/mp3decoder.h"
#include "sound/mpg123api.h"
#include "sound/pulseapi.h"
#include "sound/soundbank.h"
#include "testprobes.h"
#include "threadswitches.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// 0.12 s of sine at 0.8 of full scale, made with sox and lame (which writes the
// gapless information): 880 Hz mono at 22050 Hz, and 660 Hz in the left
// channel only of a 48000 Hz stereo file.
const char mono22050[] =
    "//OAxAAAAAAAAAAAAEluZm8AAAAPAAAABwAABoYAJCQkJCQkJCQkJCQkJCRJSUlJSUlJSUlJSUlJSW1tbW1tbW1tbW1t"
    "bW1tkpKSkpKSkpKSkpKSkpKStra2tra2tra2tra2trbb29vb29vb29vb29vb2///////////////////AAAAOUxBTUUz"
    "LjEwMAFuAAAAAC53AAAUQCQDKiIAAEAAAAaGVyM2LgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AP/zgMQAIHDSjAVZeAABlTqnUDTHTHVOsdibX2ILCKAIqIqKCMsawoAW3VjRkMpg5Lj04PjQ7IAFAV0UlYm4m5Cy5oez"
    "vHisVisVjyJr5u/fx7veIAQiR2UB/WDgYwQB98Tg4CEoCAPh+D4OAgGBACAPg+PB8HAQOFAQB8Py4EBDQD79Hv/wfB8P"
    "0f/x4Ph9AgwMOkQyWUKtn/MzowxQX5VW/zNyFNfQ2XQD/gYMx4AcsULAbXi3gYBh6gZ1P7gY7xigYaxpAbltKAZmQtAY"
    "NQ7/84LEQTXzbnAFnLAAwGHUMgGF0MhiQiSiJwMBgLQMFgKQMFAMQBQJJOivwMCoEgMCYGAEAFAwDAHAwDALZSv4N5gb"
    "KABAEGyhYaDaoft//hc8FwwpENWhq0Y4QWEFhyf//xQIoEhwuYXMQ0c0c0pEWIsYkV////xzSkOcQYokVJ0yIsbLLrUl"
    "/////7olJFEmTJIhxiXSAl4vECJkio5JNEWGWT/////////wwBMBCMBNAODARwBwwHoBlMCgA1TAZwUQwdkRwMkJMkjK"
    "6/sg4v/zgsQtGRCOLAnf4AJ+MOTKSBV8wSQCWMEfB7DoypMYDw2i0jL5SFisy6e6G2/d/5QNl0Nc1w9NtFapOPr/////"
    "///6lUxBGqH/Tvw27JUZRQWMHRTNNwwS/zqOGGCCDAcQHUwCIAsMARAEwEADhgAIjmDAFAoAUn/0eSZk3RqROe2SEjW/"
    "CbrMUs9iIt/2f/0dn/9nQkxBTUUzLjEwMKqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
    "qqqqqqqq//OCxIoTqIIsEgb+aKqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqoGf////////8wAEA9MBpAZTAZw"
    "GkwFAEmMG9AkTBGAbgwtYWqMiCHyjCofz45GQcZMBvE2DErAvwwcYDIM/RA51Oha6mKywTFpy5fbX+7916dZ567ksMyY"
    "Q311vVUr/o/v1+r7tXXf/u7qtnkqYAqWs21232/3w+1HzJLQiRlMgsvWPHoKDRYcCCE3pUvaQrhAkZcUVD7yJSgAA/IC"
    "YksCmvKIfTX/84LEpRpgjigRX+AA5U/DIUiXlV/LJfFyJsEBF6GNF9UDQuFDNJesXJYAlIyAiF0l2xGgcdgjENNAOGsf"
    "hY3/jwBe9AeyFBeTorhUgOSAiK5kpTKTWB3bt7t28P9URdgSTEAAQQoMAgF6F1DADLsl9QwFBEwFpBgkQVrCxrCx/Ob7"
    "3aoFjhwiyy6avS76saq6a8MF825GKYZpQXGM0BF0QgJrmQzTgwUyjxQEyA87f9z1/6wsfhh/o+KMo8JqNUR8spEOqpum"
    "YpWle1lIt54EWv/zgsT/VeQW5l+ZyQYtBQFSlmRcJuSYzTl5LWVVfZ4y4P/////////////6gbQ2uJrs8ToZMkIyRaC1"
    "I2j48KdanCX6l7VUw7UdUBUFZCpq2JpL8F7sGBISm5KDRdkTnIYypmJcGlKQUhJ0xGJmjSvozaQUNSJirAhwC0WEkQKY"
    "DMEiJcmQhoEE8h8iGnCui3IUpScuSdNE6WWj5XK7UJ9lhZdMSHTMSuZswYuH2oT59G3mC93WuIUbcF7uC9i4tvNd1e1r"
    "8Wt8fNa+E+1CjbzX//OCxGspwh4QAc94AVa2rWtv///2tb1ipRUJKLBTf/4orI4KxNCkQV3zoQV4L/hWIsFcdFxBXf/x"
    "TQrIbFyOCjv/4Q3E0FyOBUxBTUUzLjEwMKqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
    "qqqqqqqqqqqqqqqqqqo=";
const char leftOnly48000[] =
    "//toBAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAASW5mbwAAAA8AAAAFAAAIcAAzMzMzMzMzMzMzMzMzMzMz"
    "MzMzZmZmZmZmZmZmZmZmZmZmZmZmZmaZmZmZmZmZmZmZmZmZmZmZmZmZmczMzMzMzMzMzMzMzMzMzMzMzMzM////////"
    "//////////////////8AAAA5TEFNRTMuMTAwAYcAAAAALl4AABRQJAVAhgAAUAAACHBhlBilAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAA//toBAAAAZwAX20MQAxE4AegoIgAC7CxbbmIABE9gCITADAAJKQATku1oFAPg+H3gMTg+D90"
    "EDkuD4HfKAgcyaf/f0e/o9/R/////g+D4PgQEAQOQfD+jy4f+Jz/wQBAEAQdfEAPn8ocKAgGH//1g+D8Hw/g4c4Pn/9Q"
    "IAgCYPg+D4PggCAIHOCDpcPy5+J3/4gB8HwfeXB8HwfD6LABIgDAYEAgEAoGAADIkhvu+2NhxL++VP3yS4SpTYfvgTfw"
    "AWQbBPh8JAhzvxliZIqRX/Jogw5xRIqRX/8yLxeMS6XUi9//5eBUJA0JTv/LA0JQkDQlO//waEp0OgAoEEgEAAFGwIXY"
    "lIhMCykVsQKNsa88uaRuwjCwOHpZqAO9jyZRPNihppx05ZZrVOHRxiPjNplgxKkXTNzTu84MnyzChQcyj5Ktw9/71WvV"
    "A2gAArQ9TMJMAQA0wEAbTBCDFMNwLcwhALTBYDrM//toBA8NEjcLSp97AAhD4Ahl4IwACEAtGk5/aGESACFAII14eI8U"
    "2dozT5FL2MnUfwxBQIDAOAJMCQDUeAsIBBjpdV//8zdo9isXX91AggOsesu4PJeQVKVttYMWBjw9zy6rihwXQslXEy76"
    "nipDYte2qKxeNxH3sqGEFW3l4u8ycuRRjlK7lpXc8bYjs0PWOEiGn1bklqFw0Ycn5yG8ml3cauYpzaVmE5hTxl3zwgcj"
    "yHuGGcAjZgp4D8dgcmwggCTAsGCIHUyjP/UZ/9u+vr22KFTKnXIuS2rSLsDm02L7C7GkyrNWmRQ5skx1TkGXwViySrmO"
    "YbDoqstqYKsP77BjcNNrmk1C1alIcNNCvc7MtePuQXOjlQMACNQ66yuQEBRiYSZw+W5oWRRnUV5oUy5gt4j8Yv5r0Gk5"
    "jchg0AP6YFGB6GkQ5iaMKi48HiQ6hE9t39Tv+owlSm0vr+pOqASuFlAaMkWP//toBCgNAjALRpO/2hg64Bh4ACIAB/At"
    "Hk5/SGEagGFgEYwAnmWyDEc52k2KRendqQIGrdc+/x+Z9LoHsG82q3LXgBOahezSvVaBWDV5iqYJpi7LEDV2ch9lhaMx"
    "objzp8Nfic0MJTGj5MCYDVDEe6XgzlYU+MElBezAagLI2uU0TwzqMx4cMIKTkF39X1/d+/fqpeYIAAAIVe0laVZbUzcK"
    "2NqLXlyqxokU6OvWeYhB9jicKqfRY97jKVOKntgjY8vchR6axEoogMOkIcGlKXsahCX/B93ZDPrqDtYAAhuRzAWABjAF"
    "gBowCoCYMBzBIDAkACEwG0BNMB4AujAagpsyTE14NLaEgjDKAuowg4DoBwCaYB6A0mAqgC5i0gbuVO5/7/lAEu1jce1v"
    "T96hgCgAtrTZ58O01ESkilbz1rL3PPRK8VNxWylZOrEo6hDyBA9WmzywE2WSj0KYbQ+LHUv7wiVeP9ZJ//toBEaAApcL"
    "SR1/IAhHIAhYoIgAEh1tZTmmgAIeu6BDDGAAg5q0L42SF3C47FLx6AAAACCDDDDDDPoIw4G63srlhhzcSLylIm+JgGCJ"
    "I1sJGJmsu8SsJAIwaqS8eAXsYcl0lot+F4GEHgJmMOS9J6P/EwHISgw49ymOQen//5QHuPc3HoShoPcvm//V//JQuGhL"
    "l83LhcNC+Xzcua9WvV//+XEC+X0y4XEC+D4IAMPrsKzxWe/8EAGHwQAYf+Vnit5riK9TDxXxR1/gvcGeXIBOf//UUWJu"
    "uX7y51pnmk0Dqk95/rktYafLxRC5hgCh2r+u2IZpSRHF1pS37QulV//neZY8NNPU/L66P8JF1KBB9W3///r672KLakxq"
    "RiBLOZBXJRiMTSmNZ02XpOf2p5b/95/c9nRuqs+2If///9gp8O+oEHDv8KjFEaTaTbbjaAHpQXIJyCnguIKbCOhDfBeg"
    "puR0IK+L//toBA8P8h4AU28AYA4bQBaS4AgBAAABpAAAACAAADSAAAAE0Fdw6EFNgvQU3I6EFeC9BTcjoQV4L0FNyOhB"
    "XgvQU3I6EFeC9BQAor/////////iVYK/86WPCI9///8qdErv/BpMQU1FMy4xMDBVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"
    "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"
    "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"
    "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"
    "VVVVVVVVVVVVVVVVVVVVVVVVVVVV";

QByteArray fixture(const char *base64) {
    return QByteArray::fromBase64(base64);
}

// Counts sign changes between neighbouring samples, with zero counted as positive. A sine crosses
// zero twice per period, so the count stands for pitch times length: 880 Hz for 0.12 s gives about
// 211.
int zeroCrossings(const std::vector<int16_t> &samples) {
    int crossings = 0;
    // Starting at 1 gives every sample a predecessor; an empty or one-sample vector yields 0.
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

// Largest distance from zero, 0 for no samples. The value is widened to int first, so -32768
// becomes 32768, which int16_t cannot hold.
int peak(const std::vector<int16_t> &samples) {
    int loudest = 0;
    for (const int16_t s : samples)
        loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
}

// Replaces any earlier content, since WriteOnly truncates. The result is false when the file
// cannot be opened or takes fewer bytes than given; the file is closed on return, so a decoder can
// open it right after.
bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The name under which a player finds `path`, relative to the sound folder.
QString nameFor(const QString &path) {
    // The files under test lie outside the sound folder, so the relative path may climb. With the
    // folder /a/sounds, the file /a/tmp/x.mp3 becomes "\..\tmp\x.mp3", with the leading backslash
    // that cue names also have.
    return QLatin1Char('\\') + QDir(MediaPlayer::soundFolder())
                                   .relativeFilePath(path)
                                   .replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Collects what is written to the process's standard error while it lives.
class StderrCapture {
public:
    // Redirects the descriptor itself, not a stream object, so text from C libraries is caught
    // along with the program's own.
    StderrCapture() {
        // Text still buffered from before the capture must go to the real standard error, not into
        // the file.
        std::fflush(stderr);
        // Keeps a second descriptor on the real standard error, the one thing restore() can switch
        // back to.
        saved_ = ::dup(STDERR_FILENO);
        // The file has to be open before its handle is asked for: a closed QTemporaryFile has no
        // descriptor.
        file_.open();
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    // A failing QVERIFY or QCOMPARE returns from the test at once. Restoring here makes sure that
    // later messages still reach the real standard error.
    ~StderrCapture() { restore(); }
    // Ends the capture and returns what was written during it. Later output is no longer
    // collected, and a second call gives the same text again. Tests call it before their first
    // check, so that a failure is reported normally.
    QByteArray text() {
        restore();
        // The redirected descriptor shares its offset with the file, so after the writes the
        // position stands at the end, and reading from there would give nothing.
        file_.seek(0);
        return file_.readAll();
    }

private:
    // Runs from both text() and the destructor; a negative saved_ means that there is nothing left
    // to undo.
    void restore() {
        if (saved_ < 0)
            return;
        // Flushed while the descriptor still points to the file; otherwise buffered text would
        // escape the capture and appear on the real standard error.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // Marks the work as done. A second close of the same number could hit a descriptor opened
        // since then.
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// Wake-ups of the threads of this process other than the calling one.
long otherThreadsSwitches() {
    // The calling thread sleeps and wakes during a measurement, so its id is captured here and the
    // filter below leaves it out.
    const int self = gettid();
    return threadSwitches([self](int thread, const QByteArray &) { return thread != self; });
}

// How many threads the process has.
int threadCount() {
    // Linux lists each thread as a directory here, the calling one included, so a process with a
    // single thread gives 1. The entries "." and ".." are left out, or the count would be two too
    // high.
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

// Qt Test runs the private slots in declared order, initTestCase first, and calls a slot once per
// row of the slot with the same name and the ending _data. The object lives through the whole run,
// so its files are there for every test.
class TestSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void decodesToOutputRate_data();
    void decodesToOutputRate();
    void decodingStopsAtMaxSeconds();
    void brokenFileDecodesToNothingOrBoundedSound_data();
    void brokenFileDecodesToNothingOrBoundedSound();
    void cuesAreNamedForTheirPurpose_data();
    void cuesAreNamedForTheirPurpose();
    void everyCueHasItsOwnFile();
    void programSoundsDecode();
    void soundLibrariesLoadWholeOrNotAtAll_data();
    void soundLibrariesLoadWholeOrNotAtAll();

    void pathForIsUnderSoundFolder_data();
    void pathForIsUnderSoundFolder();
    void soundFolderIsTheFirstHoldingTheCues();
    void requestsAreSignalledBeforeReturning();
    void requestsWithoutSoundServerReturnAtOnceSilently();
    void idleOutputDoesNotWakeUp();
    void outputWithoutLibraryPlaysNothing();
    void playerDiesWithItsWindow();
    void bankKeepsOneSoundPerFileDespitePreload();

private:
    // Deletes itself and its content with the test object. Tests add their own files here under
    // distinct names, so one test does not overwrite what another reads.
    QTemporaryDir dir_;
    QString mono22050Path_;
    QString leftOnly48000Path_;
};

// A failed check here makes Qt Test skip the tests that follow, so they can take both files for
// granted. The file names are repeated as row data in decodesToOutputRate_data() and must change
// together with it.
void TestSound::initTestCase() {
    QVERIFY(dir_.isValid());
    mono22050Path_ = dir_.filePath(QStringLiteral("mono22050.mp3"));
    leftOnly48000Path_ = dir_.filePath(QStringLiteral("left48000.mp3"));
    QVERIFY(writeFile(mono22050Path_, fixture(mono22050)));
    QVERIFY(writeFile(leftOnly48000Path_, fixture(leftOnly48000)));
}

void TestSound::decodesToOutputRate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("amplitude"); // expected peak, of full scale
    // Resampled twice as long; a missing resampling would halve the length and
    // double the pitch. Left channel at 0.8, right silent: mixed to 0.4.
    QTest::addRow("22050 Hz mono") << QStringLiteral("mono22050.mp3") << 880.0 << 0.8;
    QTest::addRow("48000 Hz stereo mixed down") << QStringLiteral("left48000.mp3") << 660.0 << 0.4;
}

void TestSound::decodesToOutputRate() {
    QFETCH(QString, file);
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    // The decoder is asked for the output's rate, which neither file needs to have; the checks
    // below hold only if it converts to that rate.
    const std::optional<Pcm> pcm = decodeMp3(dir_.filePath(file), AudioOutput::rate);
    // Must come before any use of the result: it returns from the test when there is none.
    QVERIFY(pcm);
    QCOMPARE(pcm->rate, AudioOutput::rate);
    // Gapless trimming leaves exactly the encoded 0.12 s: no encoder delay
    // before the tone, no padding after it.
    QVERIFY2(std::abs(pcm->seconds() - 0.12) < 0.001, qPrintable(QString::number(pcm->seconds())));
    // At 0.8 of full scale the sine peaks near 26200, so a first sample below 2000 means that it
    // starts near a zero crossing. The length check above also guarantees that there is a first
    // sample.
    QVERIFY2(std::abs(pcm->samples.front()) < 2000, "the tone starts at its first sample");
    // For 880 Hz this is 2 * 880 * 0.12 = 211.2, and the 3 % margin accepts 205 to 217. A missing
    // resampling would leave this count unchanged, since the same samples would merely play
    // faster; the length check is what catches that.
    const double crossingsExpected = 2 * frequency * 0.12;
    QVERIFY2(std::abs(zeroCrossings(pcm->samples) - crossingsExpected) < 0.03 * crossingsExpected,
             qPrintable(QString::number(zeroCrossings(pcm->samples))));
    // Divided by 32768, the full scale of 16 bits. The 10 % margin accepts 0.36 to 0.44 for the
    // stereo file, so adding the channels without halving, which gives 0.8, would fail.
    const double loudness = peak(pcm->samples) / 32768.0;
    QVERIFY2(std::abs(loudness - amplitude) < 0.1 * amplitude,
             qPrintable(QString::number(loudness)));
}

void TestSound::decodingStopsAtMaxSeconds() {
    // Many copies of a file's audio frames make a stream far longer than allowed.
    const QByteArray one = fixture(mono22050);
    // Each copy is below 2 KB and holds 0.12 s of tone, so 1 MiB takes more than 500 copies, over
    // a minute of sound against the limit of 2 seconds.
    QByteArray many;
    while (many.size() < 1024 * 1024)
        many += one;
    const QString path = dir_.filePath(QStringLiteral("long.mp3"));
    QVERIFY(writeFile(path, many));
    const std::optional<Pcm> pcm = decodeMp3(path, AudioOutput::rate, 2.0);
    QVERIFY(pcm);
    // An exact count: the limit cuts at the sample, not at the end of the frame that crosses it,
    // and decoding does not end early where the first copy ends.
    QCOMPARE(pcm->samples.size(), size_t(2 * AudioOutput::rate));
}

// In rows where mayHaveSound is false, a decoded sound is a failure. Where it is true both
// outcomes are accepted, and atMostSeconds bounds the sound if there is one.
void TestSound::brokenFileDecodesToNothingOrBoundedSound_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind"); // "file", "missing", "directory" or "fifo"
    QTest::addColumn<bool>("mayHaveSound");
    QTest::addColumn<double>("atMostSeconds");

    const QByteArray real = fixture(mono22050);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    // May stay uninitialised because the next line fills it whole: 262144 bytes are exactly 65536
    // values of four bytes.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    // Noise with an MPEG layer 3 frame header every 417 bytes: every "frame"
    // parses and decodes to garbage, the worst case for the output bound.
    QByteArray framedNoise = noise;
    // Four bytes replace four, so the size stays the same, and the bound keeps the last header
    // inside the data.
    for (qsizetype at = 0; at + 4 < framedNoise.size(); at += 417)
        framedNoise.replace(at, 4, QByteArray::fromHex("fffb9064"));
    QByteArray hugeTag = QByteArray::fromHex("4944330400007f7f7f7f"); // ID3v2 claiming 256 MB
    // Just 500 bytes follow the tag header, so a decoder that believed the claimed size would look
    // far past the end of the file.
    hugeTag += real.left(500);

    QTest::addRow("missing file") << QByteArray() << "missing" << false << 60.0;
    QTest::addRow("directory") << QByteArray() << "directory" << false << 60.0;
    QTest::addRow("fifo without writer") << QByteArray() << "fifo" << false << 60.0;
    QTest::addRow("empty") << QByteArray() << "file" << false << 60.0;
    QTest::addRow("text") << QByteArray("Not a sound at all.\n") << "file" << false << 60.0;
    QTest::addRow("first 100 bytes") << real.left(100) << "file" << false << 60.0;
    // A truncated file can at most give the whole tone, hence the limit of 0.12 s.
    QTest::addRow("cut in the middle of a frame")
        << real.left(real.size() / 2 + 37) << "file" << true << 0.12;
    QTest::addRow("random bytes") << noise << "file" << true << 60.0;
    // No more sound than its frames hold, 1152 samples each.
    const double framesSeconds = double(framedNoise.size() / 417 + 1) * 1152 / AudioOutput::rate;
    QTest::addRow("random frames") << framedNoise << "file" << true << framesSeconds;
    QTest::addRow("tag larger than the file") << hugeTag << "file" << true << 60.0;
}

void TestSound::brokenFileDecodesToNothingOrBoundedSound() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(bool, mayHaveSound);
    QFETCH(double, atMostSeconds);
    // The row's tag makes the path unique, which matters because the rows create different kinds
    // of entries and mkfifo fails on a path that exists.
    const QString path =
        dir_.filePath(QStringLiteral("broken-%1.mp3").arg(QTest::currentDataTag()));
    // The kind "missing" matches no branch, so nothing is created and the path leads nowhere. For
    // "fifo", a plain blocking open for reading would wait for a writer that never comes.
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(path, content));
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // Starts after the setup, so the text compared below comes from the decoding.
    StderrCapture stderrCapture;
    QElapsedTimer timer;
    timer.start();
    const std::optional<Pcm> pcm = decodeMp3(path, AudioOutput::rate);
    // Read at once, so that the time spent on the checks does not count.
    const qint64 elapsed = timer.elapsed();
    // Bad input has to be refused without a word, also from the decoding library. The call also
    // puts standard error back before any check can fail.
    QCOMPARE(stderrCapture.text(), QByteArray());
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    // No result is a valid answer in every row; the checks below apply when something was decoded.
    if (!pcm)
        return;
    QVERIFY2(mayHaveSound, qPrintable(QString::number(pcm->samples.size())));
    QCOMPARE(pcm->rate, AudioOutput::rate);
    // A decoder that finds no sound must return nothing, not a Pcm without samples.
    QVERIFY(!pcm->samples.empty());
    QVERIFY2(pcm->seconds() <= atMostSeconds, qPrintable(QString::number(pcm->samples.size())));
}

// The expected names are written out in full, because they must match files on disk. Numbers run
// from 1 to 50; the rows for 0 and 51 pin both ends, where the answer is an empty name.
void TestSound::cuesAreNamedForTheirPurpose_data() {
    QTest::addColumn<QString>("cue");
    QTest::addColumn<QString>("name");
    QTest::addRow("right answer") << cues::rightAnswer() << QStringLiteral("\\2.mp3");
    QTest::addRow("wrong answer") << cues::wrongAnswer() << QStringLiteral("\\4.mp3");
    QTest::addRow("number 1") << cues::number(1) << QStringLiteral("\\wav\\1.mp3");
    QTest::addRow("number 7") << cues::number(7) << QStringLiteral("\\wav\\7.mp3");
    QTest::addRow("number 50") << cues::number(50) << QStringLiteral("\\wav\\50.mp3");
    QTest::addRow("no number 0") << cues::number(0) << QString();
    QTest::addRow("no number 51") << cues::number(51) << QString();
    // The word "number" without a value is not a purpose of its own and must not match a numbered
    // cue.
    QTest::addRow("no such purpose") << cues::fileFor(QStringLiteral("number")) << QString();
}

void TestSound::cuesAreNamedForTheirPurpose() {
    QFETCH(QString, cue);
    QFETCH(QString, name);
    // A null and an empty QString compare equal, so the rows for absent cues accept either.
    QCOMPARE(cue, name);
}

void TestSound::everyCueHasItsOwnFile() {
    // The counting screen's voices run 1 to 50 with no gap, beside the two
    // answer cues; no two purposes share a file or a name.
    for (int n = 1; n <= 50; ++n)
        QVERIFY2(!cues::number(n).isEmpty(), qPrintable(QString::number(n)));
    const QStringList names = cues::names();
    QCOMPARE(names.size(), qsizetype(cues::table().size()));
    // A set drops duplicates, so equal sizes prove that no file name occurs twice. The purposes
    // are checked in the same way below.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QSet<QString> purposes;
    for (const cues::Cue &cue : cues::table())
        purposes.insert(QString::fromLatin1(cue.purpose));
    QCOMPARE(purposes.size(), names.size());
    QVERIFY(names.contains(cues::rightAnswer()));
    QVERIFY(names.contains(cues::wrongAnswer()));
}

void TestSound::programSoundsDecode() {
    // Every cue of the table is a file in the build's sound folder: a cue
    // left out of the build's copy fails here.
    for (const QString &name : cues::names()) {
        // A copy, because replace() changes the string in place and the table's name is const.
        QString relative = name;
        // The name's leading backslash becomes the separator: "\wav\7.mp3" is appended as
        // "/wav/7.mp3". The folder is the one compiled in, so the lookup in
        // MediaPlayer::soundFolder() plays no part here.
        const QString path = QStringLiteral(KELVARO_APP_DIR) + relative.replace('\\', '/');
        const std::optional<Pcm> pcm = decodeMp3(path, AudioOutput::rate);
        QVERIFY2(pcm, qPrintable(path));
        QCOMPARE(pcm->rate, AudioOutput::rate);
        QVERIFY2(pcm->seconds() > 0.1 && pcm->seconds() < 10, qPrintable(path));
        // About 9 % of full scale, which catches a file that decodes correctly but can hardly be
        // heard.
        QVERIFY2(peak(pcm->samples) > 3000, qPrintable(path + QStringLiteral(" is nearly silent")));
    }
}

// The column "functions" picks the loader and "soname" the library it is given, so a loader can be
// handed a library that exists but belongs to something else.
void TestSound::soundLibrariesLoadWholeOrNotAtAll_data() {
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<bool>("loads");
    QTest::addRow("libpulse") << "pulse" << QByteArray("libpulse.so.0") << true;
    QTest::addRow("libmpg123") << "mpg123" << QByteArray("libmpg123.so.0") << true;
    QTest::addRow("pulse, no library") << "pulse" << QByteArray("libkelvaro-absent.so.0") << false;
    QTest::addRow("mpg123, no library")
        << "mpg123" << QByteArray("libkelvaro-absent.so.0") << false;
    // A library that opens but has none of the functions.
    QTest::addRow("pulse from libc") << "pulse" << QByteArray("libc.so.6") << false;
    QTest::addRow("mpg123 from libxcb") << "mpg123" << QByteArray("libxcb.so.1") << false;
}

void TestSound::soundLibrariesLoadWholeOrNotAtAll() {
    QFETCH(QString, functions);
    QFETCH(QByteArray, soname);
    QFETCH(bool, loads);
    StderrCapture stderrCapture;
    // Both loaders are reduced to whether they returned something; any value other than "pulse"
    // selects the mpg123 loader.
    const bool loaded = functions == QLatin1String("pulse")
                            ? bool(loadPulseApi(soname.constData()))
                            : bool(loadMpg123Api(soname.constData()));
    const QByteArray said = stderrCapture.text();
    QCOMPARE(loaded, loads);
    if (loads) {
        QCOMPARE(said, QByteArray());
    } else {
        // One line, naming the library.
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(said.endsWith('\n') && said.contains(soname), said.constData());
    }
    // The program's own, loaded once for the run.
    QVERIFY(pulseApi() && pulseApi() == pulseApi());
    QVERIFY(mpg123Api() && mpg123Api() == mpg123Api());
}

void TestSound::pathForIsUnderSoundFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relative");
    QTest::addRow("right-answer cue") << QStringLiteral("\\2.mp3") << QStringLiteral("/2.mp3");
    QTest::addRow("voice cue") << QStringLiteral("\\wav\\7.mp3") << QStringLiteral("/wav/7.mp3");
}

void TestSound::pathForIsUnderSoundFolder() {
    QFETCH(QString, name);
    QFETCH(QString, relative);
    // The folder comes without a slash at its end: the relative part brings its own, made from the
    // name's first backslash.
    QCOMPARE(MediaPlayer::pathFor(name), MediaPlayer::soundFolder() + relative);
    // The test lies outside the program's folder and finds the build's sounds
    // through KELVARO_SOUND_DIR.
    QVERIFY(QFileInfo::exists(MediaPlayer::pathFor(cues::rightAnswer())));
}

// The cue is added to the folders from the last in the search order to the first, so each step
// must change the answer. A lookup that ignored the order, or kept its first answer, would fail at
// one of them.
void TestSound::soundFolderIsTheFirstHoldingTheCues() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString installed = root.filePath(QStringLiteral("installed"));
    const QString beside = root.filePath(QStringLiteral("beside"));
    const QString setting = root.filePath(QStringLiteral("setting"));
    const QString cue = QLatin1Char('/') + cues::fileFor(QStringLiteral("right-answer"));
    // Highest priority first; the lookup must return the earliest folder that holds the cue.
    const QStringList order{setting, beside, installed};
    for (const QString &folder : order)
        QVERIFY(QDir().mkpath(folder));
    // All three folders exist but are empty, and an existing folder alone is not enough.
    QCOMPARE(MediaPlayer::firstSoundFolder(order), QString());
    // A folder with other files but not the cue does not count.
    QVERIFY(writeFile(setting + QStringLiteral("/other.mp3"), fixture(mono22050)));
    QVERIFY(writeFile(installed + cue, fixture(mono22050)));
    QCOMPARE(MediaPlayer::firstSoundFolder(order), installed);
    QVERIFY(writeFile(beside + cue, fixture(mono22050)));
    QCOMPARE(MediaPlayer::firstSoundFolder(order), beside);
    QVERIFY(writeFile(setting + cue, fixture(mono22050)));
    QCOMPARE(MediaPlayer::firstSoundFolder(order), setting);
    // An unset place (an empty variable) is passed over.
    QCOMPARE(MediaPlayer::firstSoundFolder({QString(), beside}), beside);
}

// The signals report requests, not playback: a missing file and a stop with nothing playing are
// signalled too. The counts are read without running the event loop, so a queued or delayed signal
// would fail.
void TestSound::requestsAreSignalledBeforeReturning() {
    QWidget screen;
    MediaPlayer player(&screen);
    QSignalSpy played(&player, &MediaPlayer::played);
    QSignalSpy stopped(&player, &MediaPlayer::stopped);
    const QString sound = nameFor(mono22050Path_);
    const QString missing = QStringLiteral("\\no-such-folder\\51.mp3");

    player.play(sound);
    QCOMPARE(played.count(), 1);
    player.play(missing);
    QCOMPARE(played.count(), 2);
    player.stop();
    QCOMPARE(stopped.count(), 1);
    player.stop();
    QCOMPARE(stopped.count(), 2);
    player.play(sound);
    QCOMPARE(played.count(), 3);

    // The signal carries the name as it was asked for, not the path it leads to.
    QCOMPARE(played.at(0).at(0).toString(), sound);
    QCOMPARE(played.at(1).at(0).toString(), missing);
    QCOMPARE(played.at(2).at(0).toString(), sound);
}

void TestSound::requestsWithoutSoundServerReturnAtOnceSilently() {
    QWidget screen;
    MediaPlayer player(&screen);
    // The last name has no file, so the loop also times requests that cannot be played.
    const QStringList names{nameFor(mono22050Path_), nameFor(leftOnly48000Path_),
                            QStringLiteral("\\wav\\51.mp3")};
    for (const QString &name : names) // decoded now: this test times the requests
        player.play(name);

    StderrCapture stderrCapture;
    QElapsedTimer total;
    total.start();
    qint64 slowestNs = 0;
    // The names take turns, and every seventh round also stops, which makes 15 stops among 100
    // plays.
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer one;
        one.start();
        player.play(names.at(i % names.size()));
        if (i % 7 == 0)
            player.stop();
        // The slowest round is kept besides the total, since one long wait could hide in an
        // average. The limits are 20 ms for a single round and 200 ms for all of them.
        slowestNs = std::max(slowestNs, one.nsecsElapsed());
    }
    const qint64 totalMs = total.elapsed();
    QCOMPARE(stderrCapture.text(), QByteArray());
    QVERIFY2(totalMs < 200, qPrintable(QString::number(totalMs)));
    QVERIFY2(slowestNs < 20'000'000, qPrintable(QString::number(slowestNs)));
    // Confirms that the requests above really ran without a connection; with a sound server in
    // reach this check fails.
    QVERIFY(!TestSeam::isReady(AudioOutput::instance()));
}

// Plays and stops once, so that whatever the output starts on first use is there, then counts how
// often other threads run during one quiet second.
void TestSound::idleOutputDoesNotWakeUp() {
    QWidget screen;
    MediaPlayer player(&screen);
    player.play(nameFor(mono22050Path_));
    player.stop();
    // Let a connection attempt the play may have started come to its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = otherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long wakeUps = otherThreadsSwitches() - before;
    // Two wake-ups are allowed as stray ones. A thread that polled every 100 ms would add about
    // ten and fail.
    QVERIFY2(wakeUps <= 2, qPrintable(QString::number(wakeUps)));
}

void TestSound::outputWithoutLibraryPlaysNothing() {
    // Decoded through the bank before the measurements start, so the loop below times the output
    // alone.
    const std::shared_ptr<const Pcm> sound = SoundBank::instance().sound(mono22050Path_);
    QVERIFY(sound);
    // Counted before the output is created, so a thread started by its constructor would show as
    // well.
    const int threadsBefore = threadCount();
    StderrCapture stderrCapture;
    // An output of its own, apart from AudioOutput::instance(), built with a null function table
    // as if the library could not be loaded.
    const auto output = TestSeam::newOutput<AudioOutput>(static_cast<const PulseApi *>(nullptr));
    const int voice = AudioOutput::newVoice();
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < 100; ++i) {
        output->play(voice, sound, 0.5);
        if (i % 7 == 0)
            output->stop(voice);
    }
    const qint64 totalMs = total.elapsed();
    // No main loop: no thread, nothing connecting, nothing said, nothing written.
    QCOMPARE(threadCount(), threadsBefore);
    QCOMPARE(stderrCapture.text(), QByteArray());
    QVERIFY2(totalMs < 200, qPrintable(QString::number(totalMs)));
    QVERIFY(!TestSeam::isReady(*output));
    // After 100 plays the state still reads zero: without a library a request is discarded at
    // once, neither kept for later nor counted as dropped.
    QCOMPARE(TestSeam::cueVoice(*output), 0);
    QCOMPARE(TestSeam::lastDelivery(*output).cue, uint64_t(0));
    QCOMPARE(TestSeam::droppedCues(*output), uint64_t(0));
    QCOMPARE(TestSeam::bufferSamples(*output), size_t(0));
}

void TestSound::playerDiesWithItsWindow() {
    // Created on the heap because the test itself deletes it, while the sound may still be
    // playing.
    auto *screen = new QWidget;
    QPointer<MediaPlayer> player = new MediaPlayer(screen);
    // Finds the player as a child of the window under a fixed object name, which shows that the
    // constructor sets both the parent and the name.
    QCOMPARE(screen->findChild<MediaPlayer *>(QStringLiteral("MediaPlayer1")), player.data());
    player->play(nameFor(mono22050Path_));
    delete screen; // during its cue
    // The window deletes its children, and QPointer turns null when its object dies; a player that
    // had detached itself would still be seen here.
    QVERIFY(player.isNull());
    // That the output then serves the next screen's player is heard in the
    // end-to-end sound test, which has a server.
}

void TestSound::bankKeepsOneSoundPerFileDespitePreload() {
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths.append(dir_.filePath(QStringLiteral("bank-%1.mp3").arg(i)));
        QVERIFY(writeFile(paths.last(), fixture(i % 2 ? mono22050 : leftOnly48000)));
    }
    // The thirteenth path has no file. The bank must answer for it as well, with a null sound.
    paths.append(dir_.filePath(QStringLiteral("bank-missing.mp3")));
    SoundBank &bank = SoundBank::instance();
    bank.preload(paths);
    // A second request for the same paths must not lead to a second sound for any of them.
    bank.preload(paths);
    // Asked for while the background decodes the same files: each path must
    // give one and the same sound, whoever decoded it.
    std::vector<std::shared_ptr<const Pcm>> first;
    // Goes from the last path to the first, so that if the background works in list order the two
    // meet midway instead of one merely following the other.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        first.push_back(bank.sound(*it));
    // Puts the sounds back in the order of the paths, so that one index serves both lists below.
    std::reverse(first.begin(), first.end());
    // Retries for a few seconds, as the background may still be decoding. The missing file must be
    // contained too: the bank remembers a failure as well as a sound.
    for (int i = 0; i < paths.size(); ++i)
        QTRY_VERIFY(bank.contains(paths.at(i)));
    for (int i = 0; i < paths.size(); ++i) {
        // Compares pointers, not samples: a sound decoded a second time would be equal in content
        // but would fail here.
        QCOMPARE(bank.sound(paths.at(i)), first.at(i));
        // Indexes 0 to 11 were written as files and must have a sound; index 12 is the missing one
        // and must be null.
        QCOMPARE(bool(first.at(i)), i < 12);
    }
}

// Provides main() with the application object that the QWidget tests need. The include below is
// required because a class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestSound)
#include "test_sound.moc"
