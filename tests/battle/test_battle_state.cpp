// The battle's floor conditions, object serials, floor mode and scaled amounts.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "battle/system/battle_state.h"

using namespace tovel::battle;

TEST(BattleState, DifficultySwitchesStartInWordOne)
{
    battle_state_t plain(false), switched(true);
    EXPECT_EQ(plain.switch_words[0], 0u);
    // The constructor's flag fills word 1, and word 0 already holds the combined result without a
    // call to recompute.
    EXPECT_EQ(switched.switch_words[1], 0x7Fu);
    EXPECT_EQ(switched.switch_words[0], 0x7Fu);
    switched.switch_words[3] = 0x100;
    switched.source_switches.push_back({5, 0x8000});
    // Word 0 is derived, so direct edits to the other words or the sources need this call: 0x7F |
    // 0x100 | 0x8000 = 0x817F.
    switched.recompute_switches();
    EXPECT_EQ(switched.switch_words[0], 0x817Fu);
}

TEST(BattleState, SerialsKeepTheLow24Bits)
{
    int32_t counter = 1;
    EXPECT_EQ(take_serial(counter), 0x20000001u);
    EXPECT_EQ(counter, 2);
    // Counters 2^24 apart share their low 24 bits, so both give 0x20000005: serials repeat after
    // 16,777,216 objects.
    int32_t a = 5, b = 5 + (1 << 24);
    EXPECT_EQ(take_serial(a), take_serial(b));
    int32_t top = INT32_MAX;
    EXPECT_EQ(take_serial(top), 0x20FFFFFFu);
    EXPECT_EQ(top, INT32_MIN); // the counter wraps without undefined overflow
}

TEST(BattleState, FloorModeByPersistentTwelve)
{
    std::vector<int32_t> p(13, 0);
    EXPECT_EQ(floor_mode_from(p), 0);
    p[12] = 0x25100008;
    EXPECT_EQ(floor_mode_from(p), 1);
    p[12] = 0x25100009;
    EXPECT_EQ(floor_mode_from(p), 1);
    p[12] = 0x2510000A;
    EXPECT_EQ(floor_mode_from(p), 3);
    // With twelve integers, index 12 no longer exists, and the mode falls back to 0.
    p.resize(12);
    EXPECT_EQ(floor_mode_from(p), 0);
}

TEST(BattleState, ScaledAmounts)
{
    // The false flag leaves the factor 2.0 out, and -1 leaves 3.0 out. With true and 0 both apply:
    // 10 * 2 * 3 = 60.
    EXPECT_EQ(scaled_amount(10, false, 2.0, -1, 3.0, 1.0f), 10);
    EXPECT_EQ(scaled_amount(10, true, 2.0, -1, 3.0, 1.0f), 20);
    EXPECT_EQ(scaled_amount(10, true, 2.0, 0, 3.0, 1.0f), 60);
    EXPECT_EQ(scaled_amount(3, false, 1.0, -1, 1.0, 0.5f), 2); // 1.5 rounds up
    // Four times INT32_MAX does not fit, so the result stops at the largest value and does not
    // wrap.
    EXPECT_EQ(scaled_amount(INT32_MAX, true, 4.0, -1, 1.0, 1.0f), INT32_MAX);
}
