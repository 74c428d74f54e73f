// The effects' every-period count: whole periods in (elapsed - dt, elapsed], the usual small
// clocks and the edges (a delayed effect, a period that is not above 0, clocks past 2^31 periods,
// quotients that are not finite).
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "effect_engine/time_idioms.h"

namespace {

TEST(TimeIdioms, EveryCountCountsTheWholePeriodsOfTheStep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double period, elapsed, dt;
        std::uint64_t expected;
    } cases[] = {
        {0.5, 0.0, 0.0, 0},            // the first update
        {0.5, 0.5, 0.5, 1},            // the step ends on a period
        {0.5, 0.4, 0.1, 0},            // within one period
        {0.005, 0.1, 0.1, 20},         // a long step runs it several times
        {0.06, 3.0, 1.0 / 60.0, 1},    // a step onto the fiftieth period
        {0.05, -0.1, 0.05, 0},         // a delayed effect
        {0.05, 0.06, 0.1, 1},          // a step out of the delay
        {0.0, 1.0, 1.0, 0},            // no period
        {-0.5, -1.0, 0.5, 0},          // a period below 0 counts nothing, whatever the clock
        {1.0, 2147483648.5, 1.0, 1},   // across 2^31 periods
        {1.0, 3.0e9, 2.0, 2},          // past 2^31 periods
        {1.0, 1.0e300, 1.0, 0},        // capped at 2^63 on both ends
        {1.0, inf, 1.0, 0},
        {1.0, nan, 1.0, 0},
        {1.0, 5.0, nan, 5},            // the start not finite counts as 0: every period to the end
        {nan, 5.0, 1.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EveryCount(c.period, c.elapsed, c.dt), c.expected)
            << c.period << " " << c.elapsed << " " << c.dt;
}

} // namespace
