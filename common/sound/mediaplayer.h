#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A screen's hidden media player, MediaPlayer1: plays the program's sound files
// by the names the screens use ("\\2.mp3", "\\wav\\7.mp3") and stops them. It is
// a child of its screen's window and falls silent with it. It never reports
// failure: a file that is missing or cannot be played, or a machine without
// sound, plays nothing and changes nothing else.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject *parent);
    ~MediaPlayer() override;

    // Starts the sound file `name` at once, cutting off what plays; does not wait.
    void play(const QString &name);
    void stop();

    // The sound folder followed by name, its backslashes turned into
    // directory separators.
    static QString pathFor(const QString &name);
    // Where the program's sound files are: the first of these folders that
    // holds the right-answer cue, found once for the run:
    //   1. the folder in the environment variable KELVARO_SOUND_DIR, when set
    //      (the tests set it, their executables lying elsewhere, so that they
    //      play the build's sounds even where Kelvaro is installed too),
    //   2. the executable's folder (the build tree's bin/, the installed
    //      lib/kelvaro, or an installed tree moved elsewhere),
    //   3. the installed place (the install prefix's lib/kelvaro).
    // The executable's folder when none does (then nothing sounds).
    static QString soundFolder();
    // The first of `folders` that holds the right-answer cue; empty if none.
    static QString firstSoundFolder(const QStringList &folders);
    // Opens the sound output and decodes all the program's sound files in the
    // background, so that the first cues play at once. Called once from main().
    static void prepare();

    // This player's voice of the sound output.
    int voice() const { return voice_; }
    // How many players are alive: each is a voice that can sound.
    static int liveVoices();

signals:
    // Emitted on every request, before play() and stop() return, whether or not
    // anything is heard.
    void played(const QString &name);
    void stopped();

private:
    const int voice_;
    bool hasPlayed_ = false;
};
