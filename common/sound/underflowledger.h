#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// Tells a playback stream's underflows apart: the server found the stream's
// buffer empty. With one-frame prebuffering that happens at the end of every
// cue; one that comes while the cue still had sound to play is heard as a gap
// or as a cue cut short.
//
// Each flush starts a span of the server's buffer, which holds what is written
// after it: a cue and its trailing silence, or nothing after a stop. The
// server says where in its buffer (the byte index of its read position) each
// underflow happened, and a timing update asked for after each flush tells
// where the span starts. The program cannot count that itself: a flush sets
// the server's write index to its read index (and PulseAudio may start both
// again from 0).
//
// Not thread-safe: the output calls it with its main loop's lock held.
class UnderflowLedger {
public:
    struct Counts {
        uint64_t duringCue = 0; // while the cue still had sound to play
        uint64_t afterCue = 0;  // in its trailing silence, where it was cut off, or before it
    };

    // The stream was flushed: what is written next starts a new span, of
    // which the first `soundBytes` are sound.
    void flushed(int64_t soundBytes);
    // `bytes` more were written into the newest span.
    void wrote(int64_t bytes);
    // A timing update has been asked for, to learn where the newest span starts.
    void startAsked();
    // The start could not be asked for: the newest span's start stays unknown.
    void startNotAsked();
    // The oldest timing update asked for has come: the server's write index
    // then (which counts everything written so far), or nothing if it could
    // not be told.
    void startAnswered(std::optional<int64_t> writeIndex);
    // The server reported an underflow at `index` (-1 if it did not say where).
    void underflowed(int64_t index);

    Counts counts() const { return counts_; }
    // A new stream: nothing remembered.
    void reset();

private:
    struct Span {
        int64_t start = -1;    // bytes into the server's buffer; -1 until learnt
        int64_t soundEnd = -1; // where the cue's sound ends and its trailing silence starts
        bool learning = true;  // a timing update for it is still awaited
    };
    struct Underflow {
        int64_t index;     // where in the server's buffer, -1 if it did not say
        size_t newestSpan; // the newest span it may lie in (as spansStarted_ counts them)
    };
    void place();

    std::deque<Span> spans_; // newest last: the one being written
    int64_t spanBytes_ = 0;  // written since the last flush
    int64_t spanSoundBytes_ = 0;
    std::deque<size_t> timingRequests_; // for each timing update awaited, spansStarted_ then
    size_t spansStarted_ = 0;
    std::vector<Underflow> toPlace_;
    Counts counts_;
};
