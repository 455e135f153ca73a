#include "soundrecorder.h"

#include "soundmatch.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

Recording::Clock::time_point Recording::timeOf(size_t index) const {
    for (const Piece &piece : pieces) {
        if (index < piece.end)
            return piece.arrived -
                   std::chrono::nanoseconds(int64_t((piece.end - index) * 1'000'000'000.0 / rate));
    }
    return pieces.empty() ? Clock::time_point{} : pieces.back().arrived;
}

SoundRecorder::SoundRecorder(const std::string &server, const std::string &source, int rate)
    : source_(source) {
    recording_.rate = rate;
    // A monitor may leave out the first samples of a cue that follows silence
    // (see soundmatch.h): the silence that came before the recording is
    // written down, so that a cue that opens the recording is found as well.
    recording_.samples.assign(monitorSkip, 0);
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "sound recorder");
    pa_context_set_state_callback(
        context_,
        [](pa_context *, void *self) { static_cast<SoundRecorder *>(self)->contextChanged(); },
        this);
    pa_context_connect(context_, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                       nullptr);
    pa_threaded_mainloop_start(loop_);
    pa_threaded_mainloop_unlock(loop_);
}

SoundRecorder::~SoundRecorder() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void SoundRecorder::contextChanged() {
    if (pa_context_get_state(context_) != PA_CONTEXT_READY || stream_)
        return;
    const pa_sample_spec format{PA_SAMPLE_S16NE, uint32_t(recording_.rate), 1};
    stream_ = pa_stream_new(context_, "recording", &format, nullptr);
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream *stream, void *self) {
            auto *recorder = static_cast<SoundRecorder *>(self);
            const std::lock_guard lock(recorder->mutex_);
            recorder->connected_ = pa_stream_get_state(stream) == PA_STREAM_READY;
        },
        this);
    pa_stream_set_read_callback(
        stream_,
        [](pa_stream *, size_t, void *self) { static_cast<SoundRecorder *>(self)->received(); },
        this);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    // Pieces of 0.7 ms. They also bound what the monitor leaves out at the start
    // of a cue that follows silence: when the sink rewinds to play the new cue
    // at once, the monitor skips as much of it as it had already delivered of
    // the silence (the sink itself plays the cue whole).
    attributes.fragsize = 32 * sizeof(int16_t);
    // (On PipeWire the graph's period bounds the pieces from below; see
    // desktop-commands.sh.)
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    pa_stream_connect_record(stream_, source_.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY);
}

void SoundRecorder::received() {
    const auto arrived = Recording::Clock::now();
    const void *data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
        const std::lock_guard lock(mutex_);
        threadId_ = gettid();
        receiving_ = true;
        const size_t count = bytes / sizeof(int16_t);
        if (data) {
            const auto *samples = static_cast<const int16_t *>(data);
            recording_.samples.insert(recording_.samples.end(), samples, samples + count);
        } else { // a hole: the server lost data, which is heard as silence
            recording_.samples.resize(recording_.samples.size() + count);
        }
        recording_.pieces.push_back({recording_.samples.size(), arrived});
        pa_stream_drop(stream_);
    }
}

void SoundRecorder::setPaused(bool paused) {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        if (pa_operation *operation = pa_stream_cork(stream_, paused, nullptr, nullptr))
            pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(loop_);
}

bool SoundRecorder::isConnected() const {
    const std::lock_guard lock(mutex_);
    return connected_;
}

bool SoundRecorder::isRecording() const {
    const std::lock_guard lock(mutex_);
    return receiving_;
}

Recording SoundRecorder::recording() const {
    const std::lock_guard lock(mutex_);
    return recording_;
}

size_t SoundRecorder::sampleCount() const {
    const std::lock_guard lock(mutex_);
    return recording_.samples.size();
}

pid_t SoundRecorder::threadId() const {
    const std::lock_guard lock(mutex_);
    return threadId_;
}
