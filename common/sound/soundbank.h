#pragma once

#include "mp3decoder.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The decoded sound files, each decoded once for the whole run and kept, so
// that a cue costs no decoding when it is asked for. Files are decoded in the
// background by preload(), or on the spot by the first cue that needs one.
class SoundBank {
public:
    static SoundBank &instance();

    // The sound of the file at `path` at the output's rate; null if the file is
    // missing or cannot be played (which is remembered as well).
    std::shared_ptr<const Pcm> sound(const QString &path);
    // Decodes the files on a background thread, skipping those already decoded.
    void preload(const QStringList &paths);
    // Whether the file has been decoded (or found unplayable).
    bool contains(const QString &path) const;

    SoundBank(const SoundBank &) = delete;
    SoundBank &operator=(const SoundBank &) = delete;

private:
    SoundBank() = default;
    ~SoundBank();

    std::shared_ptr<const Pcm> decodeAndKeep(const QString &path);

    mutable std::mutex mutex_;
    std::map<QString, std::shared_ptr<const Pcm>> sounds_;
    std::vector<std::jthread> preloaders_;
};
