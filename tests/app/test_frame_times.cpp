// The played battle's frame-time figures: the frames of the battle's first second are left out,
// the median of an even count is the mean of its middle two, the 99th percentile is the frame at
// rank ceil(0.99 n), and the longest frame is told with where it began.
#include "app/frame_times.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Presents `gaps` apart, the first at `start`; the game paused after the presents `paused` names.
std::vector<FramePresent> presents_of(double start, const std::vector<double>& gaps, const std::vector<size_t>& paused = {})
{
    std::vector<FramePresent> presents{{start, false}};
    for (double gap : gaps)
        presents.push_back({presents.back().time + gap, false});
    for (size_t k : paused)
        presents[k].paused = true;
    return presents;
}

TEST(FrameTimes, TheRuleOverTheFramesAfterTheFirstSecond)
{
    struct Case {
        const char* what;
        std::vector<FramePresent> presents;
        size_t frames, left_out, paused;
        double median, p99, longest, longest_at;
    };
    std::vector<double> hundred(100, 0.01);
    hundred[0] = 1.0; // the first second, a frame of its own
    hundred[50] = 0.5;
    std::vector<double> two_hundred(201, 0.02);
    two_hundred[0] = 1.0;
    two_hundred[10] = 0.3;
    two_hundred[20] = 0.2;
    two_hundred[30] = 0.1;
    const Case cases[] = {
        {"no present", {}, 0, 0, 0, 0, 0, 0, 0},
        {"one present: no frame", {{5.0, false}}, 0, 0, 0, 0, 0, 0, 0},
        {"all in the first second", presents_of(5.0, {0.25, 0.25, 0.25}), 0, 3, 0, 0, 0, 0, 0},
        // The frames that begin before 1 s are left out, the one that begins at 1 s exactly is
        // counted.
        {"the edge of the first second", presents_of(0.0, {0.5, 0.25, 0.25, 0.75, 0.5}), 2, 3, 0, 0.625, 0.75, 0.75, 1.0},
        {"a long frame that straddles the edge", presents_of(2.0, {0.75, 3.0, 0.125}), 1, 2, 0, 0.125, 0.125, 0.125, 3.75},
        {"an odd count", presents_of(0.0, {1.0, 0.25, 0.125, 0.5}), 3, 1, 0, 0.25, 0.5, 0.5, 1.375},
        {"one frame", presents_of(0.0, {1.0, 0.0625}), 1, 1, 0, 0.0625, 0.0625, 0.0625, 1.0},
        // 99 frames after the first: rank 99 of 99 is the longest.
        {"99 frames", presents_of(0.0, hundred), 99, 1, 0, 0.01, 0.5, 0.5, 1.0 + 49 * 0.01},
        // 200 frames: rank 198 is the third longest.
        {"200 frames", presents_of(0.0, two_hundred), 200, 1, 0, 0.02, 0.1, 0.3, 1.0 + 9 * 0.02},
        // The game paused after present 3 (at 1.25 s) for 5 s, then drew one frame while still
        // paused and waited 2 s more: neither wait is a frame; the frames up to the pause and
        // after it are.
        {"a pause", presents_of(0.0, {1.0, 0.125, 0.125, 5.0, 2.0, 0.0625, 0.25}, {3, 4}), 4, 1, 2, 0.125, 0.25, 0.25, 8.3125},
    };
    for (const Case& c : cases) {
        const FrameTimeSummary s = SummarizeFrameTimes(c.presents);
        EXPECT_EQ(s.frames, c.frames) << c.what;
        EXPECT_EQ(s.left_out, c.left_out) << c.what;
        EXPECT_EQ(s.paused, c.paused) << c.what;
        EXPECT_NEAR(s.median, c.median, 1e-9) << c.what;
        EXPECT_NEAR(s.p99, c.p99, 1e-9) << c.what;
        EXPECT_NEAR(s.longest, c.longest, 1e-9) << c.what;
        EXPECT_NEAR(s.longest_at, c.longest_at, 1e-9) << c.what;
    }
}

TEST(FrameTimes, TheRankOfTheNinetyNinthPercentile)
{
    // Frames 1 ms .. n ms after the first second: the 99th percentile is frame ceil(0.99 n).
    struct Case {
        size_t n;
        double p99_ms;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {99, 99}, {100, 99}, {101, 100}, {1000, 990}, {1001, 991}};
    for (const Case& c : cases) {
        std::vector<double> gaps{1.0};
        // Longest first: the order of the frames does not matter.
        for (size_t i = c.n; i >= 1; --i)
            gaps.push_back(double(i) / 1000);
        const FrameTimeSummary s = SummarizeFrameTimes(presents_of(0.0, gaps));
        EXPECT_EQ(s.frames, c.n);
        EXPECT_NEAR(s.p99, c.p99_ms / 1000, 1e-9) << c.n << " frames";
        EXPECT_NEAR(s.longest_at, 1.0, 1e-9) << c.n << " frames";
    }
}

TEST(FrameTimes, TheHitchesOverThreeMedians)
{
    // A sixty-fourth of a second, so that every time adds up exactly. Ten rounds of two even
    // frames and a hitch of four, a frame of exactly three (no hitch) and five even ones.
    const double u = 1.0 / 64;
    std::vector<double> gaps{1.0};
    for (int round = 0; round < 10; ++round) {
        for (double gap : {u, u, 4 * u, 3 * u, u, u, u, u, u})
            gaps.push_back(gap);
    }
    const FrameTimeSummary s = SummarizeFrameTimes(presents_of(0.0, gaps));
    EXPECT_EQ(s.frames, 90u);
    EXPECT_DOUBLE_EQ(s.median, u);
    EXPECT_EQ(s.hitches, 10u);
    ASSERT_EQ(s.first_hitches.size(), kFrameTimesHitchesKept);
    for (size_t i = 0; i < s.first_hitches.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.first_hitches[i].at, 1.0 + double(i) * 14 * u + 2 * u) << "hitch " << i;
        EXPECT_DOUBLE_EQ(s.first_hitches[i].length, 4 * u) << "hitch " << i;
    }
    const std::string line = FrameTimesLine(s);
    EXPECT_NE(line.find("; 10 over 3 times the median: 62.50 ms at 1.03 s, 62.50 ms at "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 5), ", ...") << line;

    // Even frames have none, and the line says nothing of them.
    const FrameTimeSummary even = SummarizeFrameTimes(presents_of(0.0, {1.0, u, u, 3 * u, u}));
    EXPECT_EQ(even.hitches, 0u);
    EXPECT_EQ(FrameTimesLine(even).find("over"), std::string::npos);
}

TEST(FrameTimes, TheLogLine)
{
    FrameTimeSummary s;
    s.left_out = 12;
    s.paused = 2;
    EXPECT_EQ(FrameTimesLine(s), "Battle frame times: no frame after the first second (12 left out, 2 paused)");
    s.frames = 300;
    s.median = 0.0166;
    s.p99 = 0.0334;
    s.longest = 0.25;
    s.longest_at = 12.5;
    EXPECT_EQ(FrameTimesLine(s), "Battle frame times: 300 frames after the first second (12 left out, 2 paused); median 16.60 ms, "
                                 "99th percentile 33.40 ms, longest 250.00 ms at 12.50 s");
}

} // namespace
