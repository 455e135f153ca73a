#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Decoded sound: signed 16-bit mono samples at `rate` frames a second.
struct Pcm {
    int rate = 0;
    std::vector<int16_t> samples;

    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Decodes the MP3 file at `path` to mono (channels mixed) at `rate`, resampling
// files of other rates, with the encoder's delay and padding trimmed so that the
// sound starts on its first sample. Gives nothing for a missing, unreadable or
// undecodable file, and never more than `maxSeconds` of sound, whatever the input.
std::optional<Pcm> decodeMp3(const QString &path, int rate = 44100, double maxSeconds = 60.0);
