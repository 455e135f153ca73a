#include "heardcues.h"

#include "sound/audiooutput.h"
#include "sound/cues.h"
#include "sound/soundbank.h"

#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <algorithm>

HeardCues::HeardCues(const QString &appFolder) {
    for (const QString &file : {cues::fileFor(QStringLiteral("right-answer")),
                                cues::fileFor(QStringLiteral("wrong-answer"))}) {
        const auto sound = SoundBank::instance().sound(appFolder + QLatin1Char('/') + file);
        if (!sound)
            return;
        // Named by the file's base name, "2" or "4"; a player plays at 50 of 100.
        cues_[QFileInfo(file).completeBaseName()] = scaledBy(sound->samples, 0.5);
    }
}

double HeardCues::seconds(const QString &name) const {
    const auto it = cues_.find(name);
    return it == cues_.end() ? 0 : double(it->second.size()) / AudioOutput::rate;
}

std::vector<HeardCues::Heard> HeardCues::since(const Recording &recording, size_t from) const {
    // The search starts a little earlier, as a monitor may leave out the first
    // samples of a cue (which then seems to start before `from`).
    const size_t searchFrom = from - std::min(from, size_t(4096));
    const std::span<const int16_t> samples =
        std::span<const int16_t>(recording.samples)
            .subspan(std::min(searchFrom, recording.samples.size()));
    std::vector<Heard> heard;
    for (const auto &[name, cue] : cues_)
        for (CueMatch match : findCue(samples, cue)) {
            match.start += searchFrom;
            if (match.start + monitorSkip >= from)
                heard.push_back({name, match});
        }
    std::sort(heard.begin(), heard.end(),
              [](const Heard &a, const Heard &b) { return a.match.start < b.match.start; });
    return heard;
}

QString HeardCues::sequence(const std::vector<Heard> &heard) {
    QStringList tokens;
    for (const Heard &h : heard)
        tokens.append(h.name + (h.match.whole ? QString() : QStringLiteral("-")));
    return tokens.join(QLatin1Char(' '));
}

bool listenForCues(const QString &appFolder, std::unique_ptr<HeardCues> &cues,
                   std::unique_ptr<SoundRecorder> &recorder, QString *failure) {
    cues = std::make_unique<HeardCues>(appFolder);
    if (cues->empty()) {
        *failure = QStringLiteral("the program's cues are missing");
        return false;
    }
    recorder = std::make_unique<SoundRecorder>(std::string(), "kelvaro.monitor", AudioOutput::rate);
    if (!QTest::qWaitFor([&] { return recorder->isRecording(); }, 5000)) {
        *failure = QStringLiteral("the recording of the sink did not start within 5 s");
        return false;
    }
    return true;
}
