// The presentation's random source: the xorshift steps, the single and double ranges and their
// draw counts, and the seeding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "battle/act/presentation_random.h"

namespace act = tovel::battle::act;

namespace {

// Checks the generator against values worked out by hand or by replaying its steps on a local
// state. The explicit-state calls leave the shared state alone, while the others read and advance
// it, so each test that needs known draws seeds first and the fixture resets the shared state
// afterwards.
class PresentationRandom : public testing::Test {
protected:
    void TearDown() override { act::reset_presentation_random(); }
};

TEST_F(PresentationRandom, SingleRangeStepsOnce)
{
    std::uint32_t state = 1;
    const float v = act::rand_range_single(0.0f, 1.0f, state);
    // With the usual xorshift shifts 13, 17 and 5, state 1 becomes 0x2001, stays 0x2001, then
    // becomes 0x42021. The draw is that state halved, 0x21010, over 2^31.
    EXPECT_EQ(state, 0x42021u);
    EXPECT_FLOAT_EQ(v, float(0x21010u) / 2147483648.0f);
    // Equal bounds give the bound (the state still steps).
    EXPECT_EQ(act::rand_range_single(2.5f, 2.5f, state), 2.5f);
    EXPECT_NE(state, 0x42021u);
}

TEST_F(PresentationRandom, DoubleRangeTakesTwoStepsAndSwapsItsBounds)
{
    act::seed_presentation_random(1);
    std::uint32_t expect = 1;
    const double a = double(act::presentation_random_step(expect));
    const double b = double(act::presentation_random_step(expect));
    // The first draw fills the low 31 bits and the second the high 31. The divisor is 2^62, so u
    // stays in the range from 0 to 1.
    const double u = (a + b * 2147483648.0) / 4611686018427387904.0;
    EXPECT_DOUBLE_EQ(act::rand_range_double(0.3, 0.1), 0.1 + 0.2 * u);
    EXPECT_EQ(act::presentation_random_state(), expect);
    // Equal bounds take no step.
    EXPECT_EQ(act::rand_range_double(0.7, 0.7), 0.7);
    EXPECT_EQ(act::presentation_random_state(), expect);
}

TEST_F(PresentationRandom, SingleAndDoubleShareTheState)
{
    act::seed_presentation_random(1);
    act::rand_range_single(0.0f, 1.0f);
    EXPECT_EQ(act::presentation_random_state(), 0x42021u);
}

TEST_F(PresentationRandom, AZeroSeedIsReplacedAndAResetSeedsAgain)
{
    act::seed_presentation_random(0);
    // Zero is a fixed point of xorshift: shifting and xoring it gives zero again, so every later
    // draw would be the same.
    EXPECT_NE(act::presentation_random_state(), 0u);
    act::reset_presentation_random();
    EXPECT_NE(act::presentation_random_state(), 0u);
}

TEST(PowFloat, GoesThroughTheDoublePower)
{
    // Compared exactly: the power is taken in double and rounded to float once. An exponent first
    // cut to 0.8f could change the last bit.
    EXPECT_EQ(act::pow_float(2.0f, 0.8), float(std::pow(2.0, 0.8)));
    EXPECT_EQ(act::pow_float(0.0f, 0.8), 0.0f);
}

} // namespace
