// The effects' float sine and cosine come out bit for bit as the runtime's double sine and cosine
// rounded to float: at the edges of the angles the polynomial takes, at the awkward angles (near
// multiples of pi / 2, tiny, huge, not finite) and over a sweep of the floats it takes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "effect_engine/float_trig.h"

namespace {

float runtime_sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float runtime_cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

// Not-a-number answers agree whatever their sign bits (the compiler may fold the runtime's).
bool same_bits(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

float from_bits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Where an angle's sine or cosine differs from the runtime's (none: empty).
::testing::AssertionResult agrees(float a)
{
    const float rs = runtime_sin(a), rc = runtime_cos(a);
    if (same_bits(SinOfFloat(a), rs) && same_bits(CosOfFloat(a), rc))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "angle " << a << " (" << std::hexfloat << a << "): sin " << SinOfFloat(a)
                                         << " against " << rs << ", cos " << CosOfFloat(a) << " against " << rc;
}

TEST(FloatTrig, AwkwardAnglesGiveTheRuntimesFloats)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {
        0.0f, -0.0f, 1e-30f, 0.0009765625f, std::nextafter(0.0009765625f, 0.0f), 0.000976563f, 0.5f, 0.7853982f,
        1.5707964f, 1.5707963f, 3.1415927f, 3.1415925f, -3.1415927f, 4.712389f, 6.2831855f, 6.2831850f,
        9.424778f, 12.566371f, 31.415926f, 47.12389f, 62.831852f, 64.0f, std::nextafter(64.0f, 100.0f), -64.0f,
        100.0f, 1e6f, 3e38f, -2.5f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
    };
    for (float a : cases)
        EXPECT_TRUE(agrees(a));
}

TEST(FloatTrig, ASweepOfTheFloatsGivesTheRuntimesFloats)
{
    // Every 61st float from 2^-11 to past 64, both signs (some seven million angles).
    int wrong = 0;
    for (std::uint32_t bits = 0x3A000000u; bits < 0x42880000u && wrong < 5; bits += 61) {
        for (float a : {from_bits(bits), -from_bits(bits)}) {
            const auto result = agrees(a);
            if (!result) {
                ADD_FAILURE() << result.message();
                ++wrong;
            }
        }
    }
}

} // namespace
