#include "soundbank.h"

#include "audiooutput.h"

SoundBank &SoundBank::instance() {
    static SoundBank bank;
    return bank;
}

SoundBank::~SoundBank() {
    // Asked all at once, so that they stop together; destroying them joins them.
    for (std::jthread &preloader : preloaders_)
        preloader.request_stop();
}

std::shared_ptr<const Pcm> SoundBank::sound(const QString &path) {
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = sounds_.find(path); found != sounds_.end())
            return found->second;
    }
    return decodeAndKeep(path);
}

bool SoundBank::contains(const QString &path) const {
    const std::lock_guard lock(mutex_);
    return sounds_.contains(path);
}

void SoundBank::preload(const QStringList &paths) {
    const std::lock_guard lock(mutex_);
    preloaders_.emplace_back([this, paths](std::stop_token stop) {
        for (const QString &path : paths) {
            if (stop.stop_requested())
                return;
            if (!contains(path))
                decodeAndKeep(path);
        }
    });
}

std::shared_ptr<const Pcm> SoundBank::decodeAndKeep(const QString &path) {
    // Decoded without the lock, so that a cue decoding one file on the spot does
    // not wait for the background decoding of another.
    std::optional<Pcm> decoded = decodeMp3(path, AudioOutput::rate);
    std::shared_ptr<const Pcm> sound =
        decoded ? std::make_shared<const Pcm>(std::move(*decoded)) : nullptr;
    const std::lock_guard lock(mutex_);
    // If both the background and a cue decoded the file, the first one kept wins.
    return sounds_.try_emplace(path, std::move(sound)).first->second;
}
