#include "mp3decoder.h"

#include "mpg123api.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not the short cues this program plays; refusing them keeps a
// stray file from tying up the decoder.
constexpr off_t maxFileBytes = 32 * 1024 * 1024;

struct HandleDeleter {
    const Mpg123Api *mpg123 = nullptr;
    void operator()(mpg123_handle *handle) const {
        mpg123->mpg123_close(handle);
        mpg123->mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Handle newHandle(const Mpg123Api *mpg123, int rate) {
    // mpg123_init() is needed by older libraries and is harmless when repeated,
    // but it is not safe to run in two threads at once.
    static std::once_flag initialised;
    std::call_once(initialised, [mpg123] { mpg123->mpg123_init(); });

    Handle handle(mpg123->mpg123_new(nullptr, nullptr), HandleDeleter{mpg123});
    if (!handle)
        return {};
    mpg123_handle *mh = handle.get();
    // Quiet: a broken file must not print to the terminal. Mono mix and the one
    // allowed output format make the library mix the channels and resample
    // (MPG123_AUTO_RESAMPLE is on by default).
    if (mpg123->mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_MONO_MIX | MPG123_GAPLESS,
                             0) != MPG123_OK ||
        mpg123->mpg123_format_none(mh) != MPG123_OK ||
        mpg123->mpg123_format(mh, rate, MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return {};
    return handle;
}

bool hasFormat(const Mpg123Api *mpg123, mpg123_handle *mh, int rate) {
    long actualRate = 0;
    int channels = 0, encoding = 0;
    return mpg123->mpg123_getformat(mh, &actualRate, &channels, &encoding) == MPG123_OK &&
           actualRate == rate && channels == MPG123_MONO && encoding == MPG123_ENC_SIGNED_16;
}

} // namespace

std::optional<Pcm> decodeMp3(const QString &path, int rate, double maxSeconds) {
    if (rate <= 0 || maxSeconds <= 0)
        return std::nullopt;
    // O_NONBLOCK keeps a FIFO from stalling the open; only regular files go further.
    FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0 || info.st_size > maxFileBytes)
        return std::nullopt;

    // Without the library (said once on the standard error) nothing decodes.
    const Mpg123Api *mpg123 = mpg123Api();
    if (!mpg123)
        return std::nullopt;
    Handle handle = newHandle(mpg123, rate);
    if (!handle || mpg123->mpg123_open_fd(handle.get(), fd.get()) != MPG123_OK)
        return std::nullopt;

    const size_t maxSamples = size_t(maxSeconds * rate);
    Pcm pcm;
    pcm.rate = rate;
    int16_t buffer[8192];
    // Every read either consumes input or ends the loop with an error, but a
    // bound on empty reads keeps a misbehaving stream from spinning forever.
    int emptyReads = 0;
    while (pcm.samples.size() < maxSamples && emptyReads < 1000) {
        size_t done = 0;
        const int result = mpg123->mpg123_read(handle.get(), buffer, sizeof buffer, &done);
        const size_t count = std::min(done / sizeof(int16_t), maxSamples - pcm.samples.size());
        pcm.samples.insert(pcm.samples.end(), buffer, buffer + count);
        emptyReads = done == 0 ? emptyReads + 1 : 0;
        if (result == MPG123_NEW_FORMAT && !hasFormat(mpg123, handle.get(), rate))
            return std::nullopt;
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT)
            continue;
        // MPG123_DONE is the normal end; other errors end a damaged file, keeping
        // whatever was decoded before the damage.
        break;
    }
    if (pcm.samples.empty())
        return std::nullopt;
    return pcm;
}
