// The draw context, fog factor, colour helpers, random draws and time idioms of effects.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/time_idioms.h"

#include <cmath>
#include <cstring>

using effect_test::EffectTest;

namespace {

using EffectDrawContextTest = EffectTest;

// Direct3D 9 passes float render states as the float's bit pattern in a DWORD, so a numeric cast
// would store the wrong value. Copying the bytes also avoids reading a float through a DWORD
// pointer.
DWORD float_bits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_F(EffectDrawContextTest, FogCaptureReadsTheModeTheRangeFlagNames)
{
    device.render[D3DRS_FOGENABLE] = 1;
    // With the range flag set the vertex mode is the one read. The table mode is given another
    // value so that reading the wrong state would show.
    device.render[D3DRS_RANGEFOGENABLE] = 1;
    device.render[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
    device.render[D3DRS_FOGTABLEMODE] = D3DFOG_EXP;
    device.render[D3DRS_FOGSTART] = float_bits(10.0f);
    device.render[D3DRS_FOGEND] = float_bits(30.0f);
    device.render[D3DRS_FOGCOLOR] = 0x00112233;
    EffectFogState fog;
    ASSERT_TRUE(fog.Capture());
    EXPECT_EQ(fog.modeState, D3DRS_FOGVERTEXMODE);
    EXPECT_EQ(fog.mode, D3DFOG_LINEAR);
    EXPECT_EQ(fog.densityOrStart, 10.0f);
    EXPECT_EQ(fog.end, 30.0f);
    // Linear fog at 20 is (30 - 20) / (30 - 10) = 0.5, and 127.5 is cut to 0x7F. The factor
    // replaces the alpha byte and leaves the colour bytes alone.
    EXPECT_EQ(fog.FogAlpha(20.0f, 0x00ABCDEF), 0x7FABCDEFu);
    device.unreadable_render.insert(D3DRS_FOGCOLOR);
    // The first capture switched fog on, so this also shows that a failed one clears the earlier
    // result.
    EXPECT_FALSE(fog.Capture()) << "a failed read leaves fog off";
    EXPECT_FALSE(fog.enabled);
}

TEST_F(EffectDrawContextTest, FogFactors)
{
    struct case_t {
        int mode;
        float a, end, distance;
        std::uint32_t expected;
    };
    // Modes 1 and 2 are the exponential ones, where a is the density; in mode 3 it is the start.
    // In the last row density times distance is 1, so the factor is 1/e; the expected value
    // repeats the float arithmetic to be cut to the same byte.
    const case_t cases[] = {
        {0, 0, 0, 5, 0x12345678},            // no mode: the colour as given
        {3, 10, 10, 9.99f, 0xFF345678},      // end equal to start: before it no fog
        {3, 10, 10, 10, 0xFF345678},         // exactly at it: (0 / 0) counts as no fog
        {3, 10, 10, 10.01f, 0x00345678},     // beyond it: full fog
        {1, 0.5f, 0, 0, 0xFF345678},
        {2, 0.1f, 0, 10, static_cast<std::uint32_t>(static_cast<float>(1.0 / std::pow(2.718282f, 1.0)) * 255.0f) << 24 | 0x345678},
    };
    for (const case_t& c : cases) {
        EffectFogState fog;
        fog.mode = c.mode;
        fog.densityOrStart = c.a;
        fog.end = c.end;
        EXPECT_EQ(fog.FogAlpha(c.distance, 0x12345678), c.expected) << c.mode << " " << c.distance;
    }
}

TEST_F(EffectDrawContextTest, ColourHelpersWrapAndPremultiply)
{
    // Channels wrap instead of clamping: 1.5 * 255 is cut to 382, or 0x17E, and its low byte 0x7E
    // remains.
    EXPECT_EQ((EffectColor{1.5f, 0, 0, 1}).ToARGB(), 0xFF7E0000u);
    // Each colour byte is scaled by 128/255 and the alpha is kept: FF gives 80, 80 gives 40 and 40
    // gives 20.
    EXPECT_EQ(PremultiplyARGB(0x80FF8040u), 0x80804020u);
    const EffectColor c = EffectColor::FromARGB(0x80FF0000u);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-7);
}

TEST_F(EffectDrawContextTest, ProjectionDropsPointsBeforeTheNearPlane)
{
    CEffectDrawContext& context = EffectDrawContext();
    context.Begin();
    EXPECT_FLOAT_EQ(context.halfWidth, 640.0f);
    EXPECT_FLOAT_EQ(context.screenOffsetX, 1.0f);
    EffectScreenPoint p;
    const float target[3] = {0, 0, 0};
    ASSERT_TRUE(context.Project(target, p));
    // The camera looks at the origin, so it lands in the middle of the 1280 by 720 screen.
    EXPECT_NEAR(p.x, 640.0f, 0.01f);
    EXPECT_NEAR(p.y, 360.0f, 0.01f);
    // The camera looks along (0, -5, 20) / |..| from (0, 5, -20); the near plane is 1 away.
    const float dir[3] = {0.0f, -5.0f / std::sqrt(425.0f), 20.0f / std::sqrt(425.0f)};
    const float past_near[3] = {1.01f * dir[0], 5.0f + 1.01f * dir[1], -20.0f + 1.01f * dir[2]};
    const float before_near[3] = {0.9f * dir[0], 5.0f + 0.9f * dir[1], -20.0f + 0.9f * dir[2]};
    EXPECT_TRUE(context.Project(past_near, p));
    EXPECT_GT(p.z, 0.0f);
    EXPECT_LT(p.z, 0.02f);
    EXPECT_FALSE(context.Project(before_near, p));
    EXPECT_NEAR(context.eyeDistance, std::sqrt(425.0f), 1e-4f);
    EXPECT_GT(context.projScale, 0.0f);
    // Exactly on the near plane (clip z = 0) is still drawn.
    const D3DMATRIX saved = context.viewProj;
    // Under the identity matrix a point is its own clip position with w 1, so z alone decides and
    // the limit can be tested exactly.
    context.viewProj = D3DMATRIX{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float on_plane[3] = {0, 0, 0};
    const float behind[3] = {0, 0, -1e-6f};
    EXPECT_TRUE(context.Project(on_plane, p));
    EXPECT_FALSE(context.Project(behind, p));
    // The context was reached by reference, so the replaced matrix would outlast this test's use
    // of it.
    context.viewProj = saved;
}

TEST_F(EffectDrawContextTest, GuardsOnAnUnreadableStateChangeNothing)
{
    device.unreadable_render.insert(D3DRS_LIGHTING);
    device.render[D3DRS_ZENABLE] = 1;
    {
        RenderStateGuard z(D3DRS_ZENABLE, 0);
        RenderStateGuard light(D3DRS_LIGHTING, 1);
        EXPECT_EQ(device.render[D3DRS_ZENABLE], 0u);
        // Asked with count, because operator[] would itself create the missing entry.
        EXPECT_EQ(device.render.count(D3DRS_LIGHTING), 0u);
    }
    EXPECT_EQ(device.render[D3DRS_ZENABLE], 1u);
    int light = 3;
    DisableEffectLight(light);
    // The index is cleared through the reference, so the second call finds no light and does not
    // reach the device again.
    EXPECT_EQ(light, -1);
    EXPECT_EQ(device.lights_off, std::vector<DWORD>{3});
    DisableEffectLight(light);
    EXPECT_EQ(device.lights_off.size(), 1u);
}

using EffectRandom = EffectTest;

TEST_F(EffectRandom, DoubleDrawsTakeTwoStepsAndEqualBoundsNone)
{
    EXPECT_EQ(RandomRange(2.0, 2.0), 2.0);
    EXPECT_EQ(xorshift128_state.w, 4u) << "no step for equal bounds";
    const double r = Random01();
    // The first 32-bit step supplies the low half and the second the high half of a 64-bit number,
    // divided by 2 to the 64th.
    EXPECT_EQ(r, (0x80d * 1.0 + 0x181f * 4294967296.0) / 18446744073709551616.0);
    EXPECT_EQ(xorshift128_state.w, 0x181fu);
    xorshift128_state = {1, 2, 3, 4};
    const double forward = RandomRange(1.0, 5.0);
    // The same seed for both calls makes the results comparable: swapped bounds must give the
    // identical value.
    xorshift128_state = {1, 2, 3, 4};
    EXPECT_EQ(RandomRange(5.0, 1.0), forward);
    EXPECT_GE(forward, 1.0);
    EXPECT_LT(forward, 5.0);
}

TEST_F(EffectRandom, DirectionsTakeTwoStepsAndAreUnitLength)
{
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t before = xorshift128_state.w;
        // A copy of the generator runs two steps ahead without disturbing the shared state, which
        // must then arrive at the same word.
        xorshift128_t probe = xorshift128_state;
        xorshift128_next(probe);
        const std::uint32_t second = xorshift128_next(probe);
        float d[3];
        RandomDirection(d);
        EXPECT_EQ(xorshift128_state.w, second) << before;
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5f);
    }
}

TEST(EffectTimeIdioms, OnceAndEveryOnTheEffectsClock)
{
    // Counts the multiples of the period passed during the last step, given period, time now and
    // step. Here the step runs from 0.1 to 0.8, so 0.25, 0.5 and 0.75 make three.
    EXPECT_EQ(EveryCount(0.25, 0.8, 0.7), 3u);
    EXPECT_EQ(EveryCount(0.1, 0.3, 0.1), 1u) << "0.3 / 0.1 is just below 3 in doubles";
    EXPECT_EQ(EveryCount(0.1, 0.3, 0.3), 2u);
    EXPECT_EQ(EveryCount(0.1, 0.0, 0.0), 0u);
    EXPECT_EQ(EveryCount(0.0, 1.0, 1.0), 0u);
    EXPECT_EQ(EveryCount(0.1, NAN, 0.1), 0u);
    EXPECT_EQ(EveryCount(0.1, 0.05, 0.2), 0u) << "a negative earlier time counts as 0";
    // The moment counts when it lies after the step's start and up to its end. In the next line
    // the step starts exactly at 0.5, so the moment is not counted twice.
    EXPECT_TRUE(OnceAt(0.5, 0.5, 0.25));
    EXPECT_FALSE(OnceAt(0.5, 0.75, 0.25));
    EXPECT_FALSE(OnceAt(0.0, 0.0, 0.0)) << "time 0 never fires";
}

TEST(EffectTimeIdioms, RequestValuesBecomeSafeCountsAndDirections)
{
    // Values that are not finite take the fallback, the second argument. Finite ones are held
    // between 0 and the third and lose their fraction.
    EXPECT_EQ(RequestCount(NAN, 7, 100), 7);
    EXPECT_EQ(RequestCount(INFINITY, 7, 100), 7);
    EXPECT_EQ(RequestCount(1e30f, 7, 100), 100);
    EXPECT_EQ(RequestCount(-3.0f, 7, 100), 0);
    EXPECT_EQ(RequestCount(3.9f, 7, 100), 3);
    float v[3] = {0, 0, 0}, out[3];
    // A zero vector has no direction, so +y stands in for it.
    NormalizeOrUp(out, v);
    EXPECT_EQ(out[1], 1.0f);
    const float w[3] = {3, 0, 4};
    NormalizeOrUp(out, w);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[2], 0.8f);
}

} // namespace
