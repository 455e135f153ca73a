/*
 * Turns the program's sound files into sample sequences at playback volume and looks for them in a
 * recording of the sink. A test first calls listenForCues(), which fills the cues and starts the
 * recorder, then passes a copy of the recording to since() and can turn the result into text with
 * sequence().
 */
#include "heardcues.h"

#include "sound/audiooutput.h"
#include "sound/cues.h"
#include "sound/mediaplayer.h"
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
    // find() rather than operator[], which would insert an empty cue; an unknown name gives 0. At
    // a rate of 44100, 22050 samples give 0.5 s.
    const auto it = cues_.find(name);
    return it == cues_.end() ? 0 : double(it->second.size()) / AudioOutput::rate;
}

std::vector<HeardCues::Heard> HeardCues::since(const Recording &recording, size_t from) const {
    std::vector<Heard> heard;
    for (const auto &[name, match] : cuesSince(recording, from, cues_))
        heard.push_back({name, match});
    return heard;
}

QString HeardCues::sequence(const std::vector<Heard> &heard) {
    QStringList tokens;
    for (const Heard &h : heard)
        tokens.append(cueToken(h.name, h.match));
    return tokens.join(QLatin1Char(' '));
}

std::vector<int16_t> cueAsPlayed(const QString &name) {
    const auto sound = SoundBank::instance().sound(MediaPlayer::pathFor(name));
    return sound ? scaledBy(sound->samples, 0.5) : std::vector<int16_t>();
}

bool cuesAsPlayed(const QStringList &names, std::map<QString, std::vector<int16_t>> &cues,
                  QString *missing) {
    for (const QString &name : names) {
        // The entry is made before the check, so after a failure the map holds the names read so
        // far and an empty one for the missing sound.
        cues[name] = cueAsPlayed(name);
        if (cues[name].empty()) {
            *missing = MediaPlayer::pathFor(name);
            return false;
        }
    }
    return true;
}

std::unique_ptr<SoundRecorder> recordTheSink(int rate) {
    return std::make_unique<SoundRecorder>(std::string(), "kelvaro.monitor", rate);
}

bool listenForCues(const QString &appFolder, std::unique_ptr<HeardCues> &cues,
                   std::unique_ptr<SoundRecorder> &recorder, QString *failure) {
    cues = std::make_unique<HeardCues>(appFolder);
    if (cues->empty()) {
        *failure = QStringLiteral("the program's cues are missing");
        return false;
    }
    recorder = recordTheSink(AudioOutput::rate);
    // isRecording() turns true with the first piece received, not on connecting, so a cue played
    // after this returns does not fall into the stream's silent start. On a timeout, `cues` and
    // `recorder` stay set.
    if (!QTest::qWaitFor([&] { return recorder->isRecording(); }, 5000)) {
        *failure = QStringLiteral("the recording of the sink did not start within 5 s");
        return false;
    }
    return true;
}
