#include "underflowledger.h"

#include <algorithm>

namespace {
// Spans remembered: underflows are told apart within milliseconds, while the
// flushes that start spans come at most as fast as cues are asked for.
constexpr size_t spansKept = 16;
} // namespace

void UnderflowLedger::flushed(int64_t soundBytes) {
    spans_.push_back({});
    while (spans_.size() > spansKept)
        spans_.pop_front();
    ++spansStarted_;
    spanBytes_ = 0;
    spanSoundBytes_ = soundBytes;
}

void UnderflowLedger::wrote(int64_t bytes) {
    spanBytes_ += bytes;
}

void UnderflowLedger::startAsked() {
    timingRequests_.push_back(spansStarted_);
}

void UnderflowLedger::startNotAsked() {
    if (!spans_.empty())
        spans_.back().learning = false;
    place();
}

void UnderflowLedger::startAnswered(std::optional<int64_t> writeIndex) {
    if (timingRequests_.empty())
        return;
    const size_t span = timingRequests_.front();
    timingRequests_.pop_front();
    const size_t age = spansStarted_ - span;
    if (age >= spans_.size())
        return;
    Span &asked = spans_[spans_.size() - 1 - age];
    asked.learning = false;
    // Once a later flush has started another span, the write index tells
    // nothing of this one, whose start stays unknown.
    if (age == 0 && writeIndex) {
        asked.start = *writeIndex - spanBytes_;
        asked.soundEnd = asked.start + spanSoundBytes_;
    }
    place();
}

void UnderflowLedger::underflowed(int64_t index) {
    // One that comes before the newest span's start is known happened before
    // the server had that span's cue (the timing update is asked for after its
    // samples): at the flush, or in an earlier span.
    const bool beforeNewest = !spans_.empty() && spans_.back().learning;
    toPlace_.push_back({index, spansStarted_ - (beforeNewest ? 1 : 0)});
    place();
}

// Counts each underflow once the span it happened in is known: the newest
// span that starts at or before it (the read index only moves on within a
// span). One right at the start of a span came between the flush and the
// cue's samples: the cue starts whole, a moment later. One whose span cannot
// be told (it may lie in a span whose start never came, or the server gave no
// index) is counted as one during a cue, so that it is not missed.
void UnderflowLedger::place() {
    std::erase_if(toPlace_, [this](const Underflow &underflow) {
        const int64_t index = underflow.index;
        bool unknownBetween = false;
        size_t number = spansStarted_;
        for (auto span = spans_.rbegin(); span != spans_.rend(); ++span, --number) {
            if (span->learning)
                return false; // its start may yet come, and with it the answer
            if (index >= 0 && span->start == index) {
                ++counts_.afterCue;
                return true;
            }
            if (number > underflow.newestSpan)
                continue;
            if (span->start < 0) {
                unknownBetween = true;
                continue;
            }
            if (index < 0 || span->start > index)
                continue;
            if (unknownBetween || index < span->soundEnd)
                ++counts_.duringCue;
            else
                ++counts_.afterCue;
            return true;
        }
        if (index < 0 || unknownBetween)
            ++counts_.duringCue;
        else
            ++counts_.afterCue; // before every span remembered: before the first cue
        return true;
    });
}

void UnderflowLedger::reset() {
    spans_.clear();
    spanBytes_ = 0;
    spanSoundBytes_ = 0;
    timingRequests_.clear();
    toPlace_.clear();
}
