#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// What a sound server's source delivered: the samples and, for each piece, the
// time it arrived. A monitor delivers only while its sink plays, so the samples
// alone do not tell the time; the arrival times do.
struct Recording {
    using Clock = std::chrono::steady_clock;
    struct Piece {
        size_t end; // one past the piece's last sample
        Clock::time_point arrived;
    };
    int rate = 0;
    std::vector<int16_t> samples;
    std::vector<Piece> pieces;

    // When the sample at `index` arrived here: its piece's arrival, less the
    // duration of the samples that came after it in the same piece.
    Clock::time_point timeOf(size_t index) const;
};

// Records a source (e.g. "kelvaro.monitor") of a PulseAudio server as signed
// 16-bit mono, in small pieces, on libpulse's own thread.
class SoundRecorder {
public:
    // An empty server means the default one.
    SoundRecorder(const std::string &server, const std::string &source, int rate);
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder &) = delete;
    SoundRecorder &operator=(const SoundRecorder &) = delete;

    // Whether samples have come.
    bool isRecording() const;
    // Whether the recording stream is open: samples come whenever the sink
    // plays.
    bool isConnected() const;
    // Pauses or resumes the recording. A paused recording lets the sink
    // suspend, as a recording keeps it awake.
    void setPaused(bool paused);
    Recording recording() const;
    size_t sampleCount() const;
    // The thread that receives the samples (to leave it out of wake-up counts).
    pid_t threadId() const;

private:
    void contextChanged();
    void received();

    pa_threaded_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    pa_stream *stream_ = nullptr;
    std::string source_;
    mutable std::mutex mutex_;
    Recording recording_;
    bool receiving_ = false;
    bool connected_ = false;
    pid_t threadId_ = 0;
};
