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
    std::vector<double> frames;
    frames.reserve(presents.size() - 1);
    for (size_t k = 1; k < presents.size(); ++k) {
        const double begins = presents[k - 1].time - start;
        if (begins < left_out) {
            ++summary.left_out;
            continue;
        }
        if (presents[k - 1].paused) {
            ++summary.paused;
            continue;
        }
        const double length = presents[k].time - presents[k - 1].time;
        if (frames.empty() || length > summary.longest) {
            summary.longest = length;
            summary.longest_at = begins;
        }
        frames.push_back(length);
    }
    summary.frames = frames.size();
    if (frames.empty())
        return summary;
    std::sort(frames.begin(), frames.end());
    const size_t n = frames.size();
    summary.median = n % 2 ? frames[n / 2] : (frames[n / 2 - 1] + frames[n / 2]) / 2;
    // Rank ceil(0.99 n), counted in whole hundredths so that 100 frames give rank 99 exactly.
    const size_t rank = std::max<size_t>(1, (99 * n + 99) / 100);
    summary.p99 = frames[rank - 1];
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
    return line;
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
    if (!kept)
        return;
    const double now = GetClockSeconds();
    const std::uint32_t battle = tovel::battle::running_system() ? tovel::battle::battles_made() : 0;
    if (battle != g_battle) {
        if (g_battle)
            debug_printf("%s", FrameTimesLine(SummarizeFrameTimes(g_presents)).c_str());
        g_presents.clear();
        g_battle = battle;
    }
    if (g_battle)
        g_presents.push_back({now, paused});
}

void LeaveOutFrameTime()
{
    if (!g_presents.empty())
        g_presents.back().paused = true;
}
