// Measures the counting screen for scripts/bench, on the bench's desktop: the
// processor time the open screen uses while idle, how punctually each step of
// a count shows its number, and how soon its voice reaches the sound server.
// Prints one line per figure, "figure NAME VALUE UNIT LIMIT" (scripts/bench
// judges it against LIMIT), and its details on stderr. With KELVARO_BENCH_QUICK
// set it only goes through the same steps briefly: 1 s idle, a count of two.
#include "captionlabel.h"
#include "countingscreen.h"
#include "figures.h"
#include "look.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"
#include "testprobes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Processor time of the whole process, all its threads included; only the difference between two
// calls is of use.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits inside an event loop, so the form's timers and painting go on; a plain sleep would hold up
// the count being measured.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void figure(const char *name, double value, const char *unit, const QString &limit) {
    bench::figure(name, value, unit, qPrintable(limit), 3);
}

} // namespace

int main(int argc, char **argv) {
    // The voices come from the build's sound folder unless told otherwise.
    if (!qEnvironmentVariableIsSet("KELVARO_SOUND_DIR"))
        qputenv("KELVARO_SOUND_DIR", KELVARO_APP_DIR);
    QApplication app(argc, argv);
    const bool quick = qEnvironmentVariableIsSet("KELVARO_BENCH_QUICK");
    look::applyApplicationLook(app);
    MediaPlayer::prepare();
    for (int i = 0; i < 100 && !TestSeam::isReady(AudioOutput::instance()); ++i)
        runFor(50);
    if (!TestSeam::isReady(AudioOutput::instance()))
        std::fprintf(stderr, "countbench: no sound server; the voice figures are empty\n");

    CountingScreen form(nullptr);
    form.show();
    runFor(2000); // drawn, settled

    const double cpuBefore = processSeconds();
    QElapsedTimer idle;
    idle.start();
    runFor(quick ? 1000 : 10000);
    const double idleShare = (processSeconds() - cpuBefore) / (double(idle.elapsed()) / 1000);
    std::fprintf(stderr, "countbench: idle open screen used %.4f%% of a core\n", idleShare * 100);
    figure("counting-idle-core-share", idleShare * 100, "%", QStringLiteral("<0.1"));

    const int steps = quick ? 2 : 10;
    auto *numeral = form.findChild<CaptionLabel *>(QStringLiteral("Label1"));
    std::vector<Clock::time_point> shown;
    std::vector<double> voiceMs;
    QObject::connect(numeral, &CaptionLabel::change, [&] {
        // Runs after the screen's own handler, which started the voice.
        const Clock::time_point at = Clock::now();
        shown.push_back(at);
        const Clock::time_point deadline = at + std::chrono::milliseconds(200);
        while (Clock::now() < deadline) {
            const AudioOutput::Delivery delivery = TestSeam::lastDelivery(AudioOutput::instance());
            if (delivery.acknowledged && *delivery.acknowledged >= delivery.written &&
                delivery.written >= at - std::chrono::milliseconds(50)) {
                voiceMs.push_back(bench::milliseconds(*delivery.acknowledged - at));
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1"));
    form.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QString::number(steps));
    const Clock::time_point pressed = Clock::now();
    form.startCounting();
    runFor(steps * counting::kCountIntervalMs + 1000);

    double worstLate = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const double late = bench::milliseconds(shown[k] - pressed) -
                            double(counting::kCountIntervalMs) * double(k + 1);
        std::fprintf(stderr, "countbench: step %zu shown %+.2f ms from its period\n", k + 1, late);
        worstLate = std::max(worstLate, std::abs(late));
    }
    figure("counting-steps-shown", double(shown.size()), "steps", QStringLiteral("=%1").arg(steps));
    figure("counting-step-worst-off-period", worstLate, "ms", QStringLiteral("<=20"));
    double worstVoice = 0;
    for (const double v : voiceMs)
        worstVoice = std::max(worstVoice, v);
    std::vector<double> sorted = voiceMs;
    std::sort(sorted.begin(), sorted.end());
    const double medianVoice = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::fprintf(stderr, "countbench: %zu voices acknowledged, median %.2f ms, worst %.2f ms\n",
                 voiceMs.size(), medianVoice, worstVoice);
    figure("counting-voices-acknowledged", double(voiceMs.size()), "voices",
           QStringLiteral("=%1").arg(steps));
    figure("counting-voice-at-server-worst", worstVoice, "ms", QStringLiteral("<=5"));
    return 0;
}
