#pragma once

#include "testseam.h"

#include "mp3decoder.h"
#include "underflowledger.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct PulseApi;

// The program's one sound output: a PulseAudio playback stream (S16 mono,
// 44100 Hz) opened at start-up and kept open for the whole run, driven through
// libpulse's threaded main loop. PipeWire desktops serve the same protocol.
//
// libpulse, rather than Qt's audio classes, for the server-side flush that
// cutting off a cue needs, with nothing between us and the server (the reasons
// and the measurements are in docs/sound-output.md).
//
// A cue is scaled and written to the stream whole, at once, straight into the
// server's shared memory (cues longer than 20 s go in pieces as the server asks
// for them), so nothing is set up or scheduled when it is asked for. Cutting
// off is pa_stream_flush() followed by the new cue: the server handles both in
// order, drops the old data, rewinds what the sink had already taken of it and
// plays the new cue from its first sample. Prebuffering is one frame: playback
// starts with the first sample written, and an empty buffer (between cues)
// stops the read index, where no prebuffering would run it ahead of the write
// index, skip the start of the next cue and keep the server asking for data.
// While no cue plays, nothing runs: the main loop's thread sleeps in poll().
//
// The server rests too: once no cue has played for 2 s (a timer on the main
// loop), the stream is corked, and the server stops mixing for it and may
// suspend the sink; the next cue uncorks it in the same breath as it is
// written. The stream starts corked. Every cue ends in 50 ms of silence, so
// that a server that plays only whole periods (PipeWire's PulseAudio service)
// plays all of the cue.
//
// A server that stops answering (stalled, or stopped by a debugger) must not
// make the program hoard cues for it: at most four cues await the server's
// acknowledgement, a newer one waits as the only one held back, and once an
// acknowledgement is more than a second overdue, cues are dropped until the
// server answers again; what it then starts playing that late is silenced.
//
// Without a server nothing is heard and play() returns at once; a later cue
// (at most one attempt a second) connects again in the background, and a cue
// asked for while connecting is played if the stream is ready soon after.
// libpulse is not linked but opened when the output is created (pulseapi.h):
// without it nothing is heard for the whole run and play() returns at once.
//
// Each player is a voice of the output: whichever voice played last owns the
// current cue, and stopping a voice silences the output only if it owns it.
class AudioOutput {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int rate = 44100;

    // The output, connecting to the sound server (in the background) the first
    // time it is asked for.
    static AudioOutput &instance();

    // A new voice, distinct from every other voice of the run.
    static int newVoice();

    // Plays the sound (mono, at `rate`) scaled by gain (0 to 1), cutting off what
    // the output plays, and makes `voice` the owner of the cue. Does not wait.
    // The output keeps the sound as long as it needs it.
    void play(int voice, std::shared_ptr<const Pcm> sound, double gain);
    // Silences the output if `voice` owns the current cue.
    void stop(int voice);

    // When the last cue was written to the stream and when the server
    // acknowledged it (the reply to a request sent after its samples).
    struct Delivery {
        uint64_t cue = 0; // counts the cues written to the stream since start-up
        Clock::time_point written;
        std::optional<Clock::time_point> acknowledged;
    };
    using Underflows = UnderflowLedger::Counts;

    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

private:
    friend class TestSeam;
    Delivery lastDelivery() const;
    // How many cues were dropped, since start-up, because the server had
    // stopped answering.
    uint64_t droppedCues() const;
    // The server's underflows since start-up: its buffer for the stream found
    // empty. One comes at the end of every cue (in its trailing silence, or
    // where it was cut off); one during a cue's sound is heard as a gap.
    Underflows underflows() const;
    // How much sound the server's buffer for the stream holds, in samples (its
    // target length, as the server granted it); 0 while the stream is not ready.
    size_t bufferSamples() const;
    // Whether the stream is open and ready to play.
    bool isReady() const;
    // The voice that owns the current cue: the one that played last (a cue
    // waiting for the connection included), until it is stopped, even once
    // its cue has ended; 0 when no voice does.
    int cueVoice() const;

    AudioOutput();
    // An output working through these functions of libpulse; with none, an
    // output that plays nothing, as without the library.
    explicit AudioOutput(const PulseApi *pulse);
    ~AudioOutput();

    struct Engine;
    std::unique_ptr<Engine> engine_;
};
