// Measures the counting screen for scripts/bench, on the bench's desktop: the
// processor time the open screen uses while idle, how punctually each step of
// a count shows its number, and how soon its voice reaches the sound server.
// Prints one line per figure: "figure|value|target|1 or 0".
#include "captionlabel.h"
#include "form5.h"
#include "look.h"
#include "sound/audiooutput.h"
#include "sound/mediaplayer.h"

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

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void figure(const char *name, double value, const char *unit, const char *target, bool passed) {
    std::printf("%s|%.3f %s|%s|%d\n", name, value, unit, target, passed ? 1 : 0);
}

} // namespace

int main(int argc, char **argv) {
    // The voices come from the build's sound folder unless told otherwise.
    if (!qEnvironmentVariableIsSet("KELVARO_SOUND_DIR"))
        qputenv("KELVARO_SOUND_DIR", KELVARO_APP_DIR);
    QApplication app(argc, argv);
    look::applyApplicationLook(app);
    MediaPlayer::prepare();
    for (int i = 0; i < 100 && !AudioOutput::instance().isReady(); ++i)
        runFor(50);
    if (!AudioOutput::instance().isReady())
        std::fprintf(stderr, "countbench: no sound server; the voice figures are empty\n");

    Form5 form(nullptr);
    form.show();
    runFor(2000); // drawn, settled

    const double cpuBefore = processSeconds();
    QElapsedTimer idle;
    idle.start();
    runFor(10000);
    const double idleShare = (processSeconds() - cpuBefore) / (double(idle.elapsed()) / 1000);
    std::fprintf(stderr, "countbench: idle open screen used %.4f%% of a core\n", idleShare * 100);
    figure("counting screen idle, share of a core", idleShare * 100, "%", "< 0.1 %",
           idleShare < 0.001);

    constexpr int steps = 10;
    auto *numeral = form.findChild<CaptionLabel *>(QStringLiteral("Label1"));
    std::vector<Clock::time_point> shown;
    std::vector<double> voiceMs;
    QObject::connect(numeral, &CaptionLabel::change, [&] {
        // Runs after the screen's own handler, which started the voice.
        const Clock::time_point at = Clock::now();
        shown.push_back(at);
        const Clock::time_point deadline = at + std::chrono::milliseconds(200);
        while (Clock::now() < deadline) {
            const AudioOutput::Delivery delivery = AudioOutput::instance().lastDelivery();
            if (delivery.acknowledged && *delivery.acknowledged >= delivery.written &&
                delivery.written >= at - std::chrono::milliseconds(50)) {
                voiceMs.push_back(ms(*delivery.acknowledged - at));
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("1"));
    form.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QString::number(steps));
    const Clock::time_point pressed = Clock::now();
    form.Command1_Click();
    runFor(steps * 2000 + 1000);

    double worstLate = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const double late = ms(shown[k] - pressed) - 2000.0 * double(k + 1);
        std::fprintf(stderr, "countbench: step %zu shown %+.2f ms from its period\n", k + 1, late);
        worstLate = std::max(worstLate, std::abs(late));
    }
    figure("counting steps shown, count", double(shown.size()), "", "10", shown.size() == steps);
    figure("counting step, worst off its period", worstLate, "ms", "<= 20 ms",
           shown.size() == steps && worstLate <= 20);
    double worstVoice = 0;
    for (const double v : voiceMs)
        worstVoice = std::max(worstVoice, v);
    std::vector<double> sorted = voiceMs;
    std::sort(sorted.begin(), sorted.end());
    const double medianVoice = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::fprintf(stderr, "countbench: %zu voices acknowledged, median %.2f ms, worst %.2f ms\n",
                 voiceMs.size(), medianVoice, worstVoice);
    figure("counting voice at the server, worst", worstVoice, "ms", "<= 5 ms",
           voiceMs.size() == steps && worstVoice <= 5);
    return 0;
}
