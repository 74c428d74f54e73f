// The engine's easings and the swing and drop tweens the visual effects may take: their values at
// the ends, in the middle and at the edges of their phases.
#include <cmath>

#include <gtest/gtest.h>

#include "effect_engine/tween.h"

namespace {

struct EaseCase {
    const char* name;
    EaseFn ease;
    double t;
    float expected;
};

TEST(Tween, EasingsTakeTheirValuesAtTheEndsAndTheMiddle)
{
    const EaseCase cases[] = {
        {"EaseSinQuarter", EaseSinQuarter, 0.0, 0.0f},
        {"EaseSinQuarter", EaseSinQuarter, 0.5, 0.70710677f},
        {"EaseSinQuarter", EaseSinQuarter, 1.0, 1.0f},
        {"EaseAbsSinHalf", EaseAbsSinHalf, 0.0, 0.0f},
        {"EaseAbsSinHalf", EaseAbsSinHalf, 0.5, 1.0f},
        {"EaseAbsSinHalf", EaseAbsSinHalf, 1.5, 1.0f}, // the absolute value past the end
        {"EaseAbsSinHalf", EaseAbsSinHalf, 0.25, 0.70710677f},
        {"EaseCube", EaseCube, 0.0, 0.0f},
        {"EaseCube", EaseCube, 0.5, 0.125f},
        {"EaseCube", EaseCube, 1.0, 1.0f},
        {"EaseCube", EaseCube, -2.0, -8.0f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(c.ease(c.t), c.expected, 1e-6f) << c.name << " at " << c.t;
}

TEST(Tween, SwingHoldSwingsUntilSixTenthsThenRestsAtTheStart)
{
    TweenSlot slot;
    const float to[2] = {10.0f, 20.0f};
    const float angle[2] = {1.0f, 2.0f};
    slot.Set(TweenSwingVec2Hold, nullptr, to, 2, angle, 2);
    const float start[2] = {2.0f, 4.0f};
    float out[2];

    // Before 0.15 the angle is the first angle.
    ASSERT_TRUE(InvokeTween(out, start, 1.0, 10.0, slot));
    const float s0 = std::fabs(std::sin(1.0f));
    EXPECT_NEAR(out[0], 2.0f + 8.0f * s0, 1e-5f);
    EXPECT_NEAR(out[1], 4.0f + 16.0f * s0, 1e-5f);

    // Halfway from 0.15 to 0.6 the angle has gone half the second angle further.
    ASSERT_TRUE(InvokeTween(out, start, 3.75, 10.0, slot));
    const float s1 = std::fabs(std::sin(2.0f));
    EXPECT_NEAR(out[0], 2.0f + 8.0f * s1, 1e-4f);
    EXPECT_NEAR(out[1], 4.0f + 16.0f * s1, 1e-4f);

    // From 0.6 on it is the start.
    ASSERT_TRUE(InvokeTween(out, start, 6.0, 10.0, slot));
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 4.0f);
}

struct DropCase {
    const char* name;
    TweenInvoker invoke;
    double elapsed;
    float x, y; // before the sway on x
    double phase;
};

TEST(Tween, DropsRiseToTheFirstPointThenFallToTheSecondSwayingOnX)
{
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float top[3] = {0.0f, 8.0f, 1.0f};
    const float ground[3] = {0.0f, 2.0f, 3.0f};
    TweenSlot slot;
    slot.Set(nullptr, nullptr, top, 3, ground, 3);
    slot.number = 50;
    const double duration = 10.0;
    const DropCase cases[] = {
        // t = 0.0375: sqrt(t / 0.15) = 0.5 of the way up; the phase holds at the end of the rise.
        {"TweenDropVec3", TweenDropVec3, 0.375, 0.0f, 4.0f, duration * 0.15000000596046448},
        // t = 0.375: half of the fall, to the power 1.5; the phase is the elapsed time.
        {"TweenDropVec3", TweenDropVec3, 3.75, 0.0f, 8.0f - 6.0f * std::pow(0.5f, 1.5f), 3.75},
        {"TweenDropVec3", TweenDropVec3, 7.0, 0.0f, 2.0f, duration * 0.6000000238418579},
        // t = 0.0625: sqrt(4 t) = 0.5.
        {"TweenDropVec3Long", TweenDropVec3Long, 0.625, 0.0f, 4.0f, duration * 0.25},
        // t = 0.625: half of the fall.
        {"TweenDropVec3Long", TweenDropVec3Long, 6.25, 0.0f, 8.0f - 6.0f * std::pow(0.5f, 1.5f), 6.25},
        {"TweenDropVec3Long", TweenDropVec3Long, 10.0, 0.0f, 2.0f, 10.0},
    };
    for (const DropCase& c : cases) {
        slot.invoke = c.invoke;
        float out[3];
        ASSERT_TRUE(InvokeTween(out, start, c.elapsed, duration, slot)) << c.name;
        const float sway = static_cast<float>(0.3 * std::sin(4.0 * (0.5 + c.phase)));
        EXPECT_NEAR(out[0], c.x + sway, 1e-5f) << c.name << " at " << c.elapsed;
        EXPECT_NEAR(out[1], c.y, 1e-4f) << c.name << " at " << c.elapsed;
    }
}

} // namespace
