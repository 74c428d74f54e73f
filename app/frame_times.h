// The played battle's frame-time record. With "--test-start" or "--frame-times" on the command
// line the game keeps the time of every present while a battle runs; when the battle ends (or
// another one takes its place) it writes one log line with the median, the 99th percentile and
// the longest of the frames after the battle's first second, each frame the time from one present
// to the next. The first second (the battle's making, its first draws) is left out. Main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr double kFrameTimesLeftOut = 1.0;

struct FrameTimeSummary {
    // The frames counted, those of the first second left out, and the waits of a paused game.
    size_t frames = 0;
    size_t left_out = 0;
    size_t paused = 0;
    // Seconds.
    double median = 0;
    double p99 = 0;
    double longest = 0;
    // Where the longest frame began, in seconds from the first present.
    double longest_at = 0;
    // The frames over kFrameTimesHitch times the median: their count, and the first few of them
    // (where each began, in seconds from the first present, and its length), in their order.
    size_t hitches = 0;
    struct hitch_t {
        double at = 0;
        double length = 0;
    };
    std::vector<hitch_t> first_hitches;
};

// A frame this many times the median is a hitch; the summary keeps the first kFrameTimesHitchesKept.
constexpr double kFrameTimesHitch = 3.0;
constexpr size_t kFrameTimesHitchesKept = 8;

// A present of the record: its time in seconds, and whether the game was paused after it (a
// paused game draws only when asked: the wait up to the next present is no frame; so is one
// that held a tester's question).
struct FramePresent {
    double time = 0;
    bool paused = false;
};

// The rule: `presents` are a battle's presents in their order, the first of them the battle's
// start. Frame k lasts from present k-1 to present k; it is counted when it begins `left_out`
// seconds or more after the start and present k-1 did not pause the game. The median of an even
// count is the mean of its two middle frames; the 99th percentile is the frame at rank
// ceil(0.99 n) from the shortest; a hitch is a counted frame over kFrameTimesHitch medians.
FrameTimeSummary SummarizeFrameTimes(const std::vector<FramePresent>& presents, double left_out = kFrameTimesLeftOut);

// The log line: "Battle frame times: N frames after the first second (M left out, P paused);
// median X ms, 99th percentile Y ms, longest Z ms at T s", and when there are hitches "; H over 3
// times the median: L ms at T s, ..." (the first few).
std::string FrameTimesLine(const FrameTimeSummary& summary);

// From the frame step after each present that succeeded; `paused`: the game is paused after it.
void NoteFramePresented(bool paused);
// Work that is no part of playing (a tester's question answered between two frames, a
// screenshot written): the wait from the last present to the next is left out as a paused one.
void LeaveOutFrameTime();
