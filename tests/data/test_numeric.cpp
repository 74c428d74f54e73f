// Rounding, next-float and seed stepping of the game data: bit patterns matter, because the
// results end up in saved records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/numeric.h"

using namespace tovel::data;

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2. For -0.5 the comparison accepts
// either sign of zero, since -0.0f == 0.0f.
TEST(DataNumeric, RoundHalfEvenFloat)
{
    struct Case {
        float x, expected;
    };
    for (Case c : {Case{0.5f, 0.0f}, Case{1.5f, 2.0f}, Case{-0.5f, 0.0f}, Case{2.4f, 2.0f},
                   Case{2.5f, 2.0f}, Case{-2.5f, -2.0f}, Case{3.5f, 4.0f}, Case{-3.6f, -4.0f}}) {
        EXPECT_EQ(round_half_even(c.x), c.expected) << c.x;
    }
}

TEST(DataNumeric, NextFloatUpBitPatterns)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Both zeros step to the smallest positive denormal; -0 does not stop at +0 first.
    EXPECT_EQ(std::bit_cast<uint32_t>(next_float_up(-0.0f)), 0x00000001u);
    EXPECT_EQ(std::bit_cast<uint32_t>(next_float_up(0.0f)), 0x00000001u);
    EXPECT_EQ(std::bit_cast<uint32_t>(next_float_up(1.0f)), 0x3F800001u); // 1.0000001
    EXPECT_EQ(next_float_up(-inf), -std::numeric_limits<float>::max());
    EXPECT_EQ(next_float_up(inf), inf);
    EXPECT_TRUE(std::isnan(next_float_up(std::nanf(""))));
    // Up means towards zero for a negative number, so the bit pattern falls by one from
    // 0xBF800000.
    EXPECT_EQ(std::bit_cast<uint32_t>(next_float_up(-1.0f)), 0xBF7FFFFFu);
}

TEST(DataNumeric, LerpClamped)
{
    EXPECT_EQ(lerp_clamped(5.0, 0.0, 10.0, 100.0, 200.0), 150.0);
    EXPECT_EQ(lerp_clamped(20.0, 0.0, 10.0, 100.0, 200.0), 200.0);
    // With a falling output range, the clamp still acts on the position: below x0 gives the first
    // output, 200.
    EXPECT_EQ(lerp_clamped(-5.0, 0.0, 10.0, 200.0, 100.0), 200.0);
    EXPECT_EQ(lerp_clamped(3.0, 4.0, 4.0, 1.0, 9.0), 9.0); // x0 == x1: t = 1
    EXPECT_EQ(lerp_clamped(3.0, 0.0, 4.0, 7.0, 7.0), 7.0);
}

TEST(DataNumeric, DoublesToIntsTruncateAndSaturate)
{
    // Out of range values saturate and NaN becomes 0, cases where a plain cast would be undefined
    // behaviour.
    const double in[] = {2.9, -2.9, 1e300, -1e300, std::numeric_limits<double>::max(), std::nan("")};
    int32_t out[6];
    doubles_to_ints(std::begin(in), std::end(in), out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], INT32_MAX);
    EXPECT_EQ(out[3], INT32_MIN);
    EXPECT_EQ(out[4], INT32_MAX);
    EXPECT_EQ(out[5], 0);
}

TEST(DataNumeric, NextSeedWordReplacesZeroWords)
{
    // The words step by one, down at even and up at odd indexes. Word 0 wraps from 0 to
    // 0xFFFFFFFF, which rotation leaves unchanged. The other three reach 0 and get replacement
    // values.
    uint32_t s[4] = {0, 0xFFFFFFFFu, 1, 0xFFFFFFFFu};
    EXPECT_EQ(next_seed_word(s), 0xFFFFFFFFu);
    EXPECT_EQ(s[0], 0xFFFFFFFFu);
    EXPECT_EQ(s[1], 0xFFFFFFFFu);
    EXPECT_EQ(s[2], 521288629u);
    EXPECT_EQ(s[3], 521288629u);

    uint32_t t[4] = {5, 6, 7, 8};
    EXPECT_EQ(next_seed_word(t), 8u); // rotl(4, 1)
    EXPECT_EQ(t[1], 7u);
    EXPECT_EQ(t[2], 6u);
    // 8 + 1 = 9, rotated right by one, is 0x80000004.
    EXPECT_EQ(t[3], std::rotr(9u, 1));

    // The first element decides and the second only breaks ties, so {0, 9} sorts before {1, 5}.
    int32_t a[2] = {1, 5}, b[2] = {1, 6}, c[2] = {0, 9};
    EXPECT_TRUE(pair_less(a, b));
    EXPECT_FALSE(pair_less(b, a));
    EXPECT_TRUE(pair_less(c, a));
}
