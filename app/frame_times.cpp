/*
 * Keeps the times of a battle's presents and turns them into one log line when that battle is
 * over. NoteFramePresented appends each present to a list; once the battle number changes, it
 * passes the list through SummarizeFrameTimes and FrameTimesLine, then empties it.
 * LeaveOutFrameTime marks the newest entry so that the summary skips the wait after it. The list
 * and battle number are shared without a lock.
 */
#include "app/frame_times.h"

#include "app/test_start.h"
#include "battle/system/running_battle.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

FrameTimeSummary SummarizeFrameTimes(const std::vector<FramePresent>& presents, double left_out)
{
    FrameTimeSummary summary;
    if (presents.size() < 2)
        return summary;
    const double start = presents.front().time;
    std::vector<double> frames, begins_at;
    frames.reserve(presents.size() - 1);
    begins_at.reserve(presents.size() - 1);
    for (size_t k = 1; k < presents.size(); ++k) {
        const double begins = presents[k - 1].time - start;
        // This test comes before the pause test, so a paused wait in the left-out time counts as
        // left_out, not as paused.
        if (begins < left_out) {
            ++summary.left_out;
            continue;
        }
        if (presents[k - 1].paused) {
            ++summary.paused;
            continue;
        }
        const double length = presents[k].time - presents[k - 1].time;
        // The empty test lets the first counted frame set longest_at even if its length is 0;
        // among equal lengths the earliest stays.
        if (frames.empty() || length > summary.longest) {
            summary.longest = length;
            summary.longest_at = begins;
        }
        frames.push_back(length);
        begins_at.push_back(begins);
    }
    summary.frames = frames.size();
    if (frames.empty())
        return summary;
    // A copy is sorted because the hitch pass needs frames in playing order, index for index with
    // begins_at.
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    summary.median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // Rank ceil(0.99 n), counted in whole hundredths so that 100 frames give rank 99 exactly.
    const size_t rank = std::max<size_t>(1, (99 * n + 99) / 100);
    // Ranks count from 1: 10 frames give (990 + 99) / 100 = 10, the longest, at index 9.
    summary.p99 = sorted[rank - 1];
    for (size_t k = 0; k < n; ++k) {
        if (!(frames[k] > kFrameTimesHitch * summary.median))
            continue;
        // Every hitch is counted, but only the first eight are stored; FrameTimesLine shows the
        // difference as "...".
        if (++summary.hitches <= kFrameTimesHitchesKept)
            summary.first_hitches.push_back({begins_at[k], frames[k]});
    }
    return summary;
}

std::string FrameTimesLine(const FrameTimeSummary& s)
{
    char line[256];
    if (s.frames == 0)
        std::snprintf(line, sizeof line, "Battle frame times: no frame after the first second (%zu left out, %zu paused)",
                      s.left_out, s.paused);
    else
        std::snprintf(line, sizeof line,
                      "Battle frame times: %zu frames after the first second (%zu left out, %zu paused); median %.2f ms, "
                      "99th percentile %.2f ms, longest %.2f ms at %.2f s",
                      s.frames, s.left_out, s.paused, s.median * 1000, s.p99 * 1000, s.longest * 1000, s.longest_at);
    std::string text = line;
    if (s.hitches == 0)
        return text;
    std::snprintf(line, sizeof line, "; %zu over %g times the median:", s.hitches, kFrameTimesHitch);
    text += line;
    for (size_t i = 0; i < s.first_hitches.size(); ++i) {
        std::snprintf(line, sizeof line, "%s %.2f ms at %.2f s", i ? "," : "", s.first_hitches[i].length * 1000,
                      s.first_hitches[i].at);
        text += line;
    }
    if (s.hitches > s.first_hitches.size())
        text += ", ...";
    return text;
}

namespace {

// The battle whose presents are kept (the count of battles made when it was made; 0: none).
std::uint32_t g_battle = 0;
std::vector<FramePresent> g_presents;

} // namespace

void NoteFramePresented(bool paused)
{
    // The test start is applied at start-up, before the first frame.
    static const bool kept = TestStartApplied() || HasCommandLineOption(GetCommandLineW(), L"--frame-times");
    // The choice is made once, at the first call, and holds for the whole run.
    if (!kept)
        return;
    const double now = GetClockSeconds();
    const std::uint32_t battle = tovel::battle::running_system() ? tovel::battle::battles_made() : 0;
    // The number becomes 0 when no battle runs and changes when one battle directly replaces
    // another, so either case closes the old record.
    if (battle != g_battle) {
        if (g_battle)
            debug_printf("%s", FrameTimesLine(SummarizeFrameTimes(g_presents)).c_str());
        g_presents.clear();
        g_battle = battle;
    }
    // The present that revealed a new battle becomes its first entry, the zero of its times.
    if (g_battle)
        g_presents.push_back({now, paused});
}

void LeaveOutFrameTime()
{
    if (!g_presents.empty())
        g_presents.back().paused = true;
}
