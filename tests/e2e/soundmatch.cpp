#include "soundmatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Allowed error: a small share of the cue's energy, plus a few steps of
// rounding per sample.
bool close(double error, double energy, size_t count) {
    return error <= 0.02 * energy + 16.0 * double(count);
}

double square(double x) {
    return x * x;
}

// How far from `start` the recording follows the cue: block by block of 5 ms,
// then sample by sample inside the first block that differs. The first samples
// are not compared, as a monitor may leave them out (see SoundRecorder).
size_t matchedLength(std::span<const int16_t> recording, size_t start,
                     std::span<const int16_t> cue) {
    constexpr size_t block = 220;
    const size_t available = std::min(cue.size(), recording.size() - start);
    size_t at = std::min(available, monitorSkip);
    while (at < available) {
        const size_t end = std::min(available, at + block);
        double error = 0, energy = 0;
        for (size_t i = at; i < end; ++i) {
            error += square(double(recording[start + i]) - cue[i]);
            energy += square(cue[i]);
        }
        if (!close(error, energy, end - at))
            break;
        at = end;
    }
    while (at < available &&
           std::abs(recording[start + at] - cue[at]) <= std::max(8.0, 0.1 * std::abs(cue[at])))
        ++at;
    return at;
}

} // namespace

std::vector<CueMatch> findCueSince(std::span<const int16_t> recording, size_t from,
                                   std::span<const int16_t> cue) {
    const size_t searchFrom = std::min(from - std::min(from, size_t(4096)), recording.size());
    std::vector<CueMatch> found;
    for (CueMatch match : findCue(recording.subspan(searchFrom), cue)) {
        match.start += searchFrom;
        if (match.start + monitorSkip >= from)
            found.push_back(match);
    }
    return found;
}

std::vector<int16_t> scaledBy(std::span<const int16_t> samples, double gain) {
    std::vector<int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [gain](int16_t s) {
        return int16_t(std::clamp(std::lround(s * gain), -32768L, 32767L));
    });
    return out;
}

namespace {

// Where the opening by which a cue is found starts: at the first loud sample,
// so that it never matches silence, nor a periodic sound one period early or
// late; and after what a monitor may leave out.
size_t openingStart(std::span<const int16_t> cue) {
    int loudest = 0;
    for (const int16_t s : cue)
        loudest = std::max(loudest, std::abs(int(s)));
    const auto loud = std::find_if(cue.begin() + std::min(cue.size(), monitorSkip), cue.end(),
                                   [loudest](int16_t s) { return std::abs(s) * 10 >= loudest; });
    return size_t(loud - cue.begin());
}

} // namespace

size_t openingEnd(std::span<const int16_t> cue) {
    return std::min(cue.size(), openingStart(cue) + openingSamples);
}

std::vector<CueMatch> findCue(std::span<const int16_t> recording, std::span<const int16_t> cue) {
    std::vector<CueMatch> found;
    const size_t anchor = openingStart(cue);
    const size_t window = std::min(cue.size() - anchor, openingSamples);
    if (window == 0)
        return found;
    const std::span<const int16_t> opening = cue.subspan(anchor, window);

    // The opening's error at `at`, or a negative number once it is too large.
    const auto openingError = [&](size_t at) {
        double error = 0, energy = 0;
        for (size_t i = 0; i < window; ++i) {
            error += square(double(recording[at + i]) - opening[i]);
            energy += square(opening[i]);
            if (!close(error, energy, i + 1))
                return -1.0;
        }
        return error;
    };
    for (size_t at = anchor; at + window <= recording.size(); ++at) {
        double error = openingError(at);
        if (error < 0)
            continue;
        // A smooth sound also matches a sample or two off: take the best fit nearby.
        for (size_t next = at + 1; next < at + 64 && next + window <= recording.size(); ++next) {
            const double nextError = openingError(next);
            if (nextError >= 0 && nextError < error) {
                error = nextError;
                at = next;
            }
        }
        const size_t start = at - anchor;
        const size_t length = matchedLength(recording, start, cue);
        found.push_back({start, length, length == cue.size()});
        // The next cue cannot start inside this one's matched samples.
        at = std::max(at, start + length - 1);
    }
    return found;
}
