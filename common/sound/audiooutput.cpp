#include "audiooutput.h"

#include "pulseapi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, AudioOutput::rate, 1};
// The server accepts up to 4 MB ahead of what plays; longer cues go in pieces.
constexpr size_t maxWriteBytes = 2 * 1024 * 1024;
// The stream's buffer (its target length) holds that much, 23.8 s: every cue
// that is written at once fits in it whole, with its trailing silence (the
// program's cues last a few seconds).
constexpr size_t bufferBytes = maxWriteBytes;
// How far ahead of what is heard the sink mixes: small, so that a cue starts
// promptly and a cut-off leaves no tail. With early requests the server takes
// the request size as the sink's latency, so the buffer's length does not
// raise it (PulseAudio and PipeWire's PulseAudio service both do).
constexpr auto sinkLatency = 5ms;
constexpr auto reconnectInterval = 1s;
// A connection attempt that has not succeeded by then is taken as lost.
constexpr auto connectTimeout = 5s;
// A cue asked for while connecting is still worth playing if the stream is
// ready within this time; later, it would only surprise.
constexpr auto pendingCueLifetime = 250ms;
// The stream is corked once no cue has played for this long, so that the
// server may stop mixing for it and suspend the sink (closing the device).
constexpr auto idleBeforeCorking = 2s;
// Every cue ends in this much silence. PipeWire's PulseAudio service plays
// only whole periods and keeps what is left of a partial one until more comes,
// which a flush then drops: without it a cue would lose its last few ms.
constexpr auto trailingSilence = 50ms;
// Cues written but not yet acknowledged by the server, at most: a cue asked
// for beyond them waits (as the newest one only) for an acknowledgement.
constexpr size_t maxUnacknowledged = 4;
// A server that has not acknowledged a cue for this long is taken as stalled:
// cues asked for meanwhile are dropped rather than kept in memory for it, and
// a cue acknowledged this late is silenced rather than played out of time.
constexpr auto stallTimeout = 1s;

size_t samplesIn(std::chrono::milliseconds duration) {
    return size_t(duration.count()) * AudioOutput::rate / 1000;
}

class Lock {
public:
    Lock(const PulseApi *pulse, pa_threaded_mainloop *loop) : pulse_(pulse), loop_(loop) {
        pulse_->pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() { pulse_->pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    const PulseApi *pulse_;
    pa_threaded_mainloop *loop_;
};

// Gains in 1/32768ths, so that scaling a cue is integer arithmetic that stays
// quick even in an unoptimised build.
int toQ15(double gain) {
    return int(std::lround(std::clamp(gain, 0.0, 1.0) * 32768));
}

void scale(const int16_t *from, size_t count, int gainQ15, int16_t *to) {
    for (size_t i = 0; i < count; ++i) {
        const int scaled = (from[i] * gainQ15 + (1 << 14)) >> 15;
        to[i] = int16_t(scaled > 32767 ? 32767 : scaled);
    }
}

} // namespace

// The pulse objects and the cue are touched only with the main loop's lock held:
// by the UI thread in play()/stop() while the stream is ready, and by the main
// loop's thread in callbacks. While it is not, the UI thread touches only what
// `waiting` guards, so that it never waits for a connection attempt, which
// holds the lock for a millisecond or more.
struct AudioOutput::Engine {
    enum class State { Disconnected, Connecting, Ready };

    // Null without the library: then there is no main loop either, and the
    // output plays nothing.
    const PulseApi *const pulse;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    std::atomic<State> state = State::Disconnected;
    // Written to ask the main loop's thread to connect.
    int connectRequests = -1;
    pa_io_event *connectRequestEvent = nullptr;

    int currentVoice = 0;
    std::shared_ptr<const Pcm> cue; // the current cue while some of it is still to be written
    int cueGain = 0;
    size_t cueWritten = 0;
    uint64_t cuesWritten = 0;
    Delivery delivery;
    struct Written {
        uint64_t cue;
        Clock::time_point at;
    };
    std::deque<Written> unacknowledged; // cues whose acknowledgement is awaited, oldest first
    // The newest cue asked for while maxUnacknowledged cues were awaited.
    struct HeldCue {
        int voice = 0;
        std::shared_ptr<const Pcm> sound;
        int gain = 0;
        Clock::time_point requested;
    };
    std::optional<HeldCue> held;
    uint64_t cuesDropped = 0;
    UnderflowLedger underflows; // of the current stream, and counted since start-up
    bool corked = false;
    pa_time_event *idleTimer = nullptr; // corks the stream once no cue has played for a while

    struct PendingCue {
        int voice = 0;
        std::shared_ptr<const Pcm> sound;
        int gain = 0;
        Clock::time_point requested;
    };
    std::mutex waiting;
    std::optional<PendingCue> pending;
    Clock::time_point lastAttempt;

    explicit Engine(const PulseApi *library) : pulse(library) {
        if (!pulse)
            return;
        connectRequests = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        loop = pulse->pa_threaded_mainloop_new();
        if (!loop || connectRequests < 0 || pulse->pa_threaded_mainloop_start(loop) < 0) {
            if (loop)
                pulse->pa_threaded_mainloop_free(loop);
            loop = nullptr;
            return;
        }
        Lock lock(pulse, loop);
        pa_mainloop_api *api = pulse->pa_threaded_mainloop_get_api(loop);
        connectRequestEvent = api->io_new(
            api, connectRequests, PA_IO_EVENT_INPUT,
            [](pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *self) {
                eventfd_t requests;
                eventfd_read(fd, &requests);
                static_cast<Engine *>(self)->connect();
            },
            this);
        idleTimer = api->time_new(
            api, nullptr,
            [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self) {
                static_cast<Engine *>(self)->idle();
            },
            this);
        const std::lock_guard guard(waiting);
        requestConnect();
    }

    ~Engine() {
        if (loop) {
            {
                Lock lock(pulse, loop);
                release();
                pa_mainloop_api *api = pulse->pa_threaded_mainloop_get_api(loop);
                api->time_free(idleTimer);
                api->io_free(connectRequestEvent);
            }
            pulse->pa_threaded_mainloop_stop(loop);
            pulse->pa_threaded_mainloop_free(loop);
        }
        if (connectRequests >= 0)
            ::close(connectRequests);
    }

    // Connecting reads configuration files and may ask the X server where the
    // sound server is, so it runs on the main loop's thread, never in play().
    // Called with `waiting` held.
    void requestConnect() {
        state = State::Connecting;
        lastAttempt = Clock::now();
        eventfd_write(connectRequests, 1);
    }

    // Called with `waiting` held.
    void maybeReconnect() {
        const auto sinceAttempt = Clock::now() - lastAttempt;
        if ((state == State::Disconnected && sinceAttempt >= reconnectInterval) ||
            (state == State::Connecting && sinceAttempt >= connectTimeout))
            requestConnect();
    }

    void drop(pa_operation *operation) {
        if (operation)
            pulse->pa_operation_unref(operation);
    }

    void release() {
        if (stream) {
            pulse->pa_stream_set_state_callback(stream, nullptr, nullptr);
            pulse->pa_stream_set_write_callback(stream, nullptr, nullptr);
            pulse->pa_stream_set_underflow_callback(stream, nullptr, nullptr);
            pulse->pa_stream_disconnect(stream);
            pulse->pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pulse->pa_context_set_state_callback(context, nullptr, nullptr);
            pulse->pa_context_disconnect(context);
            pulse->pa_context_unref(context);
            context = nullptr;
        }
        cue.reset();
        cueWritten = 0;
        unacknowledged.clear(); // requests of a lost connection get no reply
        underflows.reset();
        held.reset();
        setIdleTimer(std::nullopt);
    }

    // Arms the idle timer to fire `after` from now, or disarms it.
    void setIdleTimer(std::optional<Clock::duration> after) {
        pa_mainloop_api *api = pulse->pa_threaded_mainloop_get_api(loop);
        if (!after) {
            api->time_restart(idleTimer, nullptr);
            return;
        }
        // The main loop's timers are on the real-time clock.
        struct timeval when;
        pulse->pa_timeval_add(
            pulse->pa_gettimeofday(&when),
            pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(*after).count()));
        api->time_restart(idleTimer, &when);
    }

    // No cue has played for idleBeforeCorking, or one still plays (a long cue
    // fed in pieces), or a cue was asked for at this very moment.
    void idle() {
        if (!streamReady() || corked)
            return;
        if (cue) {
            setIdleTimer(idleBeforeCorking);
            return;
        }
        drop(pulse->pa_stream_cork(stream, 1, nullptr, nullptr));
        corked = true;
    }

    void connect() {
        release();
        state = State::Connecting;
        pa_proplist *properties = pulse->pa_proplist_new();
        pulse->pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Kelvaro");
        pulse->pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "kelvaro");
        context = pulse->pa_context_new_with_proplist(pulse->pa_threaded_mainloop_get_api(loop),
                                                      "Kelvaro", properties);
        pulse->pa_proplist_free(properties);
        if (!context) {
            state = State::Disconnected;
            return;
        }
        pulse->pa_context_set_state_callback(
            context,
            [](pa_context *c, void *self) { static_cast<Engine *>(self)->contextChanged(c); },
            this);
        if (pulse->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            state = State::Disconnected;
    }

    void contextChanged(pa_context *c) {
        if (c != context)
            return;
        switch (pulse->pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // Freed at the next attempt: a context must not be freed inside its own callback.
            state = State::Disconnected;
            break;
        default:
            break;
        }
    }

    void openStream() {
        stream = pulse->pa_stream_new(context, "Kelvaro", &sampleSpec, nullptr);
        if (!stream) {
            state = State::Disconnected;
            return;
        }
        pulse->pa_stream_set_state_callback(
            stream, [](pa_stream *s, void *self) { static_cast<Engine *>(self)->streamChanged(s); },
            this);
        pulse->pa_stream_set_write_callback(
            stream,
            [](pa_stream *, size_t bytes, void *self) {
                static_cast<Engine *>(self)->writeCue(bytes);
            },
            this);
        pulse->pa_stream_set_underflow_callback(
            stream,
            [](pa_stream *s, void *self) {
                Engine *engine = static_cast<Engine *>(self);
                engine->underflows.underflowed(engine->pulse->pa_stream_get_underflow_index(s));
            },
            this);
        const pa_usec_t latencyUsec =
            std::chrono::duration_cast<std::chrono::microseconds>(sinkLatency).count();
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(bufferBytes);
        // One frame: a cue of any length starts as soon as it is written, yet an
        // empty buffer stops the read index instead of running it ahead.
        attributes.prebuf = sizeof(int16_t);
        attributes.minreq = uint32_t(pulse->pa_usec_to_bytes(latencyUsec, &sampleSpec));
        attributes.fragsize = uint32_t(-1);
        // Corked until the first cue: the sink may rest from the start.
        corked = true;
        if (pulse->pa_stream_connect_playback(
                stream, nullptr, &attributes,
                pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | PA_STREAM_START_CORKED), nullptr,
                nullptr) < 0)
            state = State::Disconnected;
    }

    void streamChanged(pa_stream *s) {
        if (s != stream)
            return;
        switch (pulse->pa_stream_get_state(s)) {
        case PA_STREAM_READY: {
            std::optional<PendingCue> asked;
            {
                // Ready and the pending cue taken at once: a cue asked for from
                // now on takes the ready path, one asked for before is here.
                const std::lock_guard guard(waiting);
                state = State::Ready;
                asked.swap(pending);
            }
            if (asked && Clock::now() - asked->requested < pendingCueLifetime)
                startCue(asked->voice, std::move(asked->sound), asked->gain);
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            state = State::Disconnected;
            break;
        default:
            break;
        }
    }

    bool streamReady() const {
        return stream && pulse->pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    void startCue(int voice, std::shared_ptr<const Pcm> sound, int gain) {
        currentVoice = voice;
        const Clock::time_point now = Clock::now();
        if (!unacknowledged.empty() && now - unacknowledged.front().at > stallTimeout) {
            // The server has stopped answering: whatever is sent now would only
            // pile up here. What plays is cut off as soon as it answers again.
            ++cuesDropped;
            cue.reset();
            held.reset();
            return;
        }
        if (unacknowledged.size() >= maxUnacknowledged) {
            held = HeldCue{voice, std::move(sound), gain, now};
            return;
        }
        held.reset();
        writeCueStart(std::move(sound), gain);
    }

    void writeCueStart(std::shared_ptr<const Pcm> sound, int gain) {
        if (corked) {
            drop(pulse->pa_stream_cork(stream, 0, nullptr, nullptr));
            corked = false;
        }
        flush(sound->samples.size() * sizeof(int16_t));
        const auto duration = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(sound->samples.size()) / rate));
        cue = std::move(sound);
        cueGain = gain;
        cueWritten = 0;
        writeCue(maxWriteBytes);
        delivery = {++cuesWritten, Clock::now(), std::nullopt};
        // The server handles what it receives in order, so its answer to the
        // cheapest request there is, sent right after the samples, comes once it
        // has them. (A timing query would also wait for the sink's thread.)
        pa_operation *query = pulse->pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *, void *self) {
                static_cast<Engine *>(self)->acknowledged();
            },
            this);
        if (query)
            unacknowledged.push_back({delivery.cue, delivery.written});
        drop(query);
        // After the acknowledgement's request, so that it does not wait for this one.
        learnSpanStart();
        setIdleTimer(duration + trailingSilence + idleBeforeCorking);
    }

    // Drops what the server holds of the stream; what is written next, of
    // which `soundBytes` are sound, starts a new span for the underflows.
    void flush(size_t soundBytes) {
        drop(pulse->pa_stream_flush(stream, nullptr, nullptr));
        underflows.flushed(int64_t(soundBytes));
    }

    // Asks the server for its write index, which tells where the newest span starts.
    void learnSpanStart() {
        pa_operation *update = pulse->pa_stream_update_timing_info(
            stream,
            [](pa_stream *s, int success, void *self) {
                Engine *engine = static_cast<Engine *>(self);
                const pa_timing_info *timing =
                    success ? engine->pulse->pa_stream_get_timing_info(s) : nullptr;
                engine->underflows.startAnswered(timing && !timing->write_index_corrupt
                                                     ? std::optional<int64_t>(timing->write_index)
                                                     : std::nullopt);
            },
            this);
        if (update)
            underflows.startAsked();
        else
            underflows.startNotAsked();
        drop(update);
    }

    void acknowledged() {
        if (unacknowledged.empty())
            return;
        const Written oldest = unacknowledged.front();
        unacknowledged.pop_front();
        const Clock::time_point now = Clock::now();
        if (oldest.cue == delivery.cue) {
            delivery.acknowledged = now;
            // The server was stalled: the cue it now starts is long overdue.
            if (now - oldest.at > stallTimeout && !held)
                stopCue();
        }
        if (held && unacknowledged.size() < maxUnacknowledged) {
            HeldCue next = std::move(*held);
            held.reset();
            if (now - next.requested < pendingCueLifetime)
                writeCueStart(std::move(next.sound), next.gain);
        }
    }

    // Writes up to `bytes` more of the current cue and its trailing silence,
    // scaled straight into the server's shared memory.
    void writeCue(size_t bytes) {
        while (stream && cue && bytes >= sizeof(int16_t)) {
            const size_t total = cue->samples.size() + samplesIn(trailingSilence);
            const size_t remaining = total - cueWritten;
            size_t size = std::min(remaining * sizeof(int16_t), bytes);
            void *buffer = nullptr;
            if (pulse->pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer)
                return;
            const size_t count = std::min(remaining, size / sizeof(int16_t));
            auto *to = static_cast<int16_t *>(buffer);
            const size_t sound =
                std::min(count, cue->samples.size() - std::min(cueWritten, cue->samples.size()));
            if (sound > 0)
                scale(cue->samples.data() + cueWritten, sound, cueGain, to);
            std::fill(to + sound, to + count, int16_t(0));
            if (pulse->pa_stream_write(stream, buffer, count * sizeof(int16_t), nullptr, 0,
                                       PA_SEEK_RELATIVE) < 0)
                return;
            cueWritten += count;
            underflows.wrote(int64_t(count * sizeof(int16_t)));
            bytes -= count * sizeof(int16_t);
            if (cueWritten == total) {
                cue.reset();
                cueWritten = 0;
            }
        }
    }

    void stopCue() {
        cue.reset();
        cueWritten = 0;
        held.reset();
        if (streamReady() && !corked) {
            flush(0);
            learnSpanStart();
            setIdleTimer(idleBeforeCorking);
        }
    }
};

AudioOutput &AudioOutput::instance() {
    static AudioOutput output;
    return output;
}

int AudioOutput::newVoice() {
    static std::atomic<int> lastVoice{0};
    return ++lastVoice;
}

AudioOutput::AudioOutput() : AudioOutput(pulseApi()) {}

AudioOutput::AudioOutput(const PulseApi *pulse) : engine_(std::make_unique<Engine>(pulse)) {}

AudioOutput::~AudioOutput() = default;

void AudioOutput::play(int voice, std::shared_ptr<const Pcm> sound, double gain) {
    if (!engine_->loop || !sound || sound->rate != rate || sound->samples.empty()) {
        stop(voice);
        return;
    }
    {
        const std::lock_guard guard(engine_->waiting);
        if (engine_->state != Engine::State::Ready) {
            engine_->pending =
                Engine::PendingCue{voice, std::move(sound), toQ15(gain), Clock::now()};
            engine_->maybeReconnect();
            return;
        }
    }
    // The stream may fail meanwhile; then the cue is lost, as it would be a moment later.
    Lock lock(engine_->pulse, engine_->loop);
    if (engine_->streamReady())
        engine_->startCue(voice, std::move(sound), toQ15(gain));
}

void AudioOutput::stop(int voice) {
    if (!engine_->loop)
        return;
    {
        const std::lock_guard guard(engine_->waiting);
        if (engine_->pending && engine_->pending->voice == voice)
            engine_->pending.reset();
        if (engine_->state != Engine::State::Ready)
            return;
    }
    Lock lock(engine_->pulse, engine_->loop);
    if (engine_->currentVoice != voice)
        return;
    engine_->currentVoice = 0;
    engine_->stopCue();
}

AudioOutput::Delivery AudioOutput::lastDelivery() const {
    if (!engine_->loop)
        return {};
    Lock lock(engine_->pulse, engine_->loop);
    return engine_->delivery;
}

uint64_t AudioOutput::droppedCues() const {
    if (!engine_->loop)
        return 0;
    Lock lock(engine_->pulse, engine_->loop);
    return engine_->cuesDropped;
}

AudioOutput::Underflows AudioOutput::underflows() const {
    if (!engine_->loop)
        return {};
    Lock lock(engine_->pulse, engine_->loop);
    return engine_->underflows.counts();
}

size_t AudioOutput::bufferSamples() const {
    if (!engine_->loop)
        return 0;
    Lock lock(engine_->pulse, engine_->loop);
    if (!engine_->streamReady())
        return 0;
    const pa_buffer_attr *attributes = engine_->pulse->pa_stream_get_buffer_attr(engine_->stream);
    return attributes ? attributes->tlength / sizeof(int16_t) : 0;
}

bool AudioOutput::isReady() const {
    return engine_->loop && engine_->state == Engine::State::Ready;
}

int AudioOutput::cueVoice() const {
    if (!engine_->loop)
        return 0;
    {
        const std::lock_guard guard(engine_->waiting);
        if (engine_->pending)
            return engine_->pending->voice;
        if (engine_->state != Engine::State::Ready)
            return 0;
    }
    Lock lock(engine_->pulse, engine_->loop);
    return engine_->currentVoice;
}
