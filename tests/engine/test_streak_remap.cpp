// The streak remap's bands, bit for bit.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/random/streak_remap.h"

namespace {
// Pins the streak remap to exact results. Doubles are compared by their bit patterns, so even a
// difference in the last place fails, and streak 0 is used to look at the mapping by itself. A
// further test raises the streak to find where the remap begins to force an outcome.
std::uint64_t bits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
} // namespace

TEST(StreakRemap, BandsMapBitForBit)
{
    const struct {
        double p;
        std::uint64_t mapped;
    } cases[] = {
        {0.0, 0x0000000000000000ULL},  {0.05, 0x3faddddddddddddeULL}, {0.15, 0x3fc6666666666666ULL},
        {0.2, 0x3fca94d242e6bdc9ULL},  {0.25, 0x3fd10b9af72015d9ULL}, {0.3, 0x3fd4cccccccccccdULL},
        {0.35, 0x3fd6e402bb0cf87dULL}, {0.4, 0x3fdaa53490b9af72ULL},  {0.45, 0x3fde666666666666ULL},
        {0.5, 0x3fe0000000000000ULL},  {0.55, 0x3fe0cccccccccccdULL}, {0.6, 0x3fe2ad65b7a32847ULL},
        {0.7, 0x3fe599999999999aULL},  {0.75, 0x3fe77a32846ff514ULL}, {0.85, 0x3fea666666666666ULL},
        {0.9, 0x3fec46ff513cc1e0ULL},  {0.99, 0x3fefa812918b6688ULL},
    };
    for (const auto& c : cases) {
        // The remap overwrites its argument, so it gets a copy and the failure message can still
        // show the input.
        double p = c.p;
        tovel::streak_remap(p, 0);
        EXPECT_EQ(bits(p), c.mapped) << c.p;
    }
}

TEST(StreakRemap, EdgesOfTheOuterBands)
{
    double p = 0.15;
    tovel::streak_remap(p, 0);
    // The two edges mirror each other around 0.5: 0.15 moves up by 0.025 to 0.175, and 0.85 moves
    // down by as much to 0.825.
    EXPECT_EQ(p, 0.175);
    p = 0.85;
    tovel::streak_remap(p, 0);
    EXPECT_EQ(p, 0.825);
}

TEST(StreakRemap, StreakNeededToForceAnOutcome)
{
    const struct {
        double p;
        // Zero means that no streak forces this probability, not that forcing starts at once.
        std::uint32_t first_forcing_streak;
    } cases[] = {
        {0.1, 1}, {0.9, 1}, {0.2, 2}, {0.8, 2}, {0.5, 3}, {0.4, 0}, {0.6, 0},
    };
    for (const auto& c : cases) {
        for (std::uint32_t streak = 0; streak < 10; ++streak) {
            double p = c.p;
            const bool forced = tovel::streak_remap(p, streak);
            // For 0.2 the threshold is 2, so streaks 0 and 1 are not forced and 2 to 9 are. For
            // 0.4 the entry is 0 and all ten stay unforced.
            const bool want = c.first_forcing_streak != 0 && streak >= c.first_forcing_streak;
            EXPECT_EQ(forced, want) << c.p << " streak " << streak;
        }
    }
}
