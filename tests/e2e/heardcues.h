#pragma once

#include "soundmatch.h"
#include "soundrecorder.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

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
