#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The program's sound cues, each named for its purpose. The table is generated
// from cues.txt, the one list of the sound files, which the build also copies
// and installs. A cue's name is the one MediaPlayer::play() takes: its file
// under the sound folder, with a leading backslash and backslashes between
// folders ("\\2.mp3", "\\wav\\7.mp3").
namespace cues {

struct Cue {
    const char *purpose; // "right-answer", "wrong-answer", "number-7"
    const char *file;    // under the sound folder: "2.mp3", "wav/7.mp3"
};

// Every cue, in the order of cues.txt.
std::span<const Cue> table();
// The names of every cue, in the same order.
QStringList names();
// The file under the sound folder of the cue for `purpose`; empty if none.
QString fileFor(const QString &purpose);

// The cue that greets a right answer, and the one that greets a wrong one.
QString rightAnswer();
QString wrongAnswer();
// The voice saying the number n; empty if there is none for n.
QString number(int n);

} // namespace cues
