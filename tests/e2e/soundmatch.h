#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Where a known sound was played into a recording, found by its samples: the
// recording of a null sink holds the played samples themselves, so a cue
// matches to within rounding, and a cue cut off stops matching where it was cut.
struct CueMatch {
    size_t start = 0;  // index in the recording of the cue's first sample
    size_t length = 0; // how many of the cue's samples follow it there
    bool whole = false;
};

// How much of a cue's start a monitor recording may lack (1.5 ms).
constexpr size_t monitorSkip = 64;

// The opening by which a cue is found: 40 ms from its first loud sample.
constexpr size_t openingSamples = 1764;

// How much of the cue must have played for findCue() to find it.
size_t openingEnd(std::span<const int16_t> cue);

// Every place where the opening of `cue` appears in the
// recording, in order, with how much of the cue matches from there.
std::vector<CueMatch> findCue(std::span<const int16_t> recording, std::span<const int16_t> cue);

// Every place where `cue` begins at or after sample `from` of the recording
// (places counted from the recording's start). The search starts a little
// earlier, as a monitor may leave out the first samples of a cue (which then
// seems to start before `from`).
std::vector<CueMatch> findCueSince(std::span<const int16_t> recording, size_t from,
                                   std::span<const int16_t> cue);

// The samples scaled by gain, rounded as the output rounds them.
std::vector<int16_t> scaledBy(std::span<const int16_t> samples, double gain);
