#pragma once

#include "soundmatch.h"
#include "soundrecorder.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The program's sound `name`, as its players name it ("\\2.mp3"), decoded and
// scaled as a player sends it (at 50 of 100); empty when the sound cannot be
// read.
std::vector<int16_t> cueAsPlayed(const QString &name);
// The named sounds as cueAsPlayed() gives them, by name; false, with the path of
// the first that cannot be read in `missing`, when one cannot.
bool cuesAsPlayed(const QStringList &names, std::map<QString, std::vector<int16_t>> &cues,
                  QString *missing);
// A recording of the test desktop's sink, where the program plays (its monitor
// "kelvaro.monitor", on the session's default sound server).
std::unique_ptr<SoundRecorder> recordTheSink(int rate);

// The cues, each under the name a test knows it by, that begin at or after
// sample `from` of the recording, in order (cues that begin together in the
// order of their names).
template <typename Name>
std::vector<std::pair<Name, CueMatch>> cuesSince(const Recording &recording, size_t from,
                                                 const std::map<Name, std::vector<int16_t>> &cues) {
    std::vector<std::pair<Name, CueMatch>> found;
    for (const auto &[name, cue] : cues)
        for (const CueMatch &match : findCueSince(recording.samples, from, cue))
            found.emplace_back(name, match);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.second.start < b.second.start; });
    return found;
}

// The cues found as tokens of a sequence ("2", "4-"): each one's name, with a
// "-" for a cue cut off (by the next, or by the recording's end).
inline QString cueToken(const QString &name, const CueMatch &match) {
    return name + (match.whole ? QString() : QStringLiteral("-"));
}
inline QString cueToken(int name, const CueMatch &match) {
    return cueToken(QString::number(name), match);
}
template <typename Name>
QStringList cueTokens(const std::vector<std::pair<Name, CueMatch>> &found) {
    QStringList tokens;
    for (const auto &[name, match] : found)
        tokens << cueToken(name, match);
    return tokens;
}

// Asks `heard` (the cues found since a moment) every `stepMs`, handling the
// test's events meanwhile, until it finds one or `timeoutMs` has passed; its
// last answer.
template <typename Heard>
auto waitForCues(Heard heard, int timeoutMs, int stepMs = 20) -> decltype(heard()) {
    QElapsedTimer clock;
    clock.start();
    auto found = heard();
    while (found.empty() && clock.elapsed() < timeoutMs) {
        QTest::qWait(stepMs);
        found = heard();
    }
    return found;
}

// The program's answer cues as its players send them ("\2.mp3", "\4.mp3" at a
// player's volume), found in a recording of the sink the program plays into.
class HeardCues {
public:
    struct Heard {
        QString name; // "2" or "4"
        CueMatch match;
    };

    // Decodes the cues from the program's folder; empty() when they are missing.
    explicit HeardCues(const QString &appFolder);
    bool empty() const { return cues_.empty(); }
    // How long the cue ("2" or "4") sounds, in seconds.
    double seconds(const QString &name) const;

    // The cues that begin at or after sample `from` of the recording, in order.
    std::vector<Heard> since(const Recording &recording, size_t from) const;
    // The same as a sequence, "2 4- 4": a "-" marks a cue cut off by the next.
    static QString sequence(const std::vector<Heard> &heard);

private:
    std::map<QString, std::vector<int16_t>> cues_;
};

// Readies a test to hear the program: its cues decoded from `appFolder` and a
// recording of the test desktop's sink ("kelvaro") under way. False, with
// `failure` saying why, when the cues are missing or the recording has not
// started within 5 s.
bool listenForCues(const QString &appFolder, std::unique_ptr<HeardCues> &cues,
                   std::unique_ptr<SoundRecorder> &recorder, QString *failure);
