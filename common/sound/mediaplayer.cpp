#include "mediaplayer.h"

#include "audiooutput.h"
#include "cues.h"
#include "soundbank.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {
std::atomic<int> livePlayers{0};
// Every player plays at half the sound's level (a volume of 50 of 100).
constexpr double kGain = 0.5;
} // namespace

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent), voice_(AudioOutput::newVoice()) {
    setObjectName(QStringLiteral("MediaPlayer1"));
    ++livePlayers;
}

MediaPlayer::~MediaPlayer() {
    --livePlayers;
    if (hasPlayed_)
        AudioOutput::instance().stop(voice_);
}

void MediaPlayer::play(const QString &name) {
    hasPlayed_ = true;
    // A cue that cannot sound still ends the one before it.
    AudioOutput::instance().play(voice_, SoundBank::instance().sound(pathFor(name)), kGain);
    emit played(name);
}

void MediaPlayer::stop() {
    // A player that never played has nothing to stop, and must not open the
    // output for it (screens in tests, or a screen closed before any cue).
    if (hasPlayed_)
        AudioOutput::instance().stop(voice_);
    emit stopped();
}

int MediaPlayer::liveVoices() {
    return livePlayers;
}

QString MediaPlayer::pathFor(const QString &name) {
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return soundFolder() + relative;
}

QString MediaPlayer::firstSoundFolder(const QStringList &folders) {
    const QString cue = cues::fileFor(QStringLiteral("right-answer"));
    for (const QString &folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + cue).isFile())
            return folder;
    return {};
}

QString MediaPlayer::soundFolder() {
    static const QString folder = [] {
        const QString beside = QCoreApplication::applicationDirPath();
        const QString found = firstSoundFolder({qEnvironmentVariable("KELVARO_SOUND_DIR"), beside,
                                                QStringLiteral(KELVARO_INSTALLED_SOUND_DIR)});
        return found.isEmpty() ? beside : found;
    }();
    return folder;
}

void MediaPlayer::prepare() {
    AudioOutput::instance();
    QStringList paths;
    for (const QString &name : cues::names())
        paths.append(pathFor(name));
    SoundBank::instance().preload(paths);
}
