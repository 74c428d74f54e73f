// Easing curves: end points, the documented exceptions, NaN cases and branch joins.
#include "foundation/tlib/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EaseCurve, EndPoints)
{
    for (uint32_t type = 0; type < ease_curve_count; ++type) {
        // Types 17, 18 and 31 miss some end points and are checked by value below. Type 31 is
        // skipped at 0 but not at 1, because its constant 1.0 happens to be right there.
        if (type != 18 && type != 31) {
            EXPECT_NEAR(ease_curve(type, 0.0), 0.0, 1e-12) << type;
        }
        if (type != 17 && type != 18) {
            EXPECT_NEAR(ease_curve(type, 1.0), 1.0, 1e-12) << type;
        }
    }
    // These values are exact in binary: 1 - 1/256 here, then 1/2048 and 1 - 1/2048 for type 18.
    EXPECT_DOUBLE_EQ(ease_curve(17, 1.0), 0.99609375);
    EXPECT_DOUBLE_EQ(ease_curve(18, 0.0), 0.00048828125);
    EXPECT_DOUBLE_EQ(ease_curve(18, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(ease_curve(18, 1.0), 0.99951171875);
    for (double t : {-3.0, 0.0, 0.25, 7.5}) EXPECT_EQ(ease_curve(31, t), 1.0);
}

TEST(EaseCurve, LinearTypesPassTUnchanged)
{
    // Exact comparison, with -2.0 and 4.25 showing that t is not clamped to 0..1.
    for (uint32_t type : {0u, 32u, 33u, 1000u, 0xFFFFFFFFu})
        for (double t : {-2.0, 0.0, 0.3, 1.0, 4.25}) EXPECT_EQ(ease_curve(type, t), t);
}

TEST(EaseCurve, SquareRootOfNegativeGivesNaN)
{
    EXPECT_TRUE(std::isnan(ease_curve(19, 1.5)));
    EXPECT_TRUE(std::isnan(ease_curve(20, -0.5)));
}

TEST(EaseCurve, MidpointsAndBranchJoins)
{
    EXPECT_NEAR(ease_curve(3, 0.5), 0.5, 1e-15);
    EXPECT_NEAR(ease_curve(24, 0.5), 0.5, 1e-15);
    // nextafter gives the largest double below 0.5, so the two lines test both sides of the join;
    // a jump between the branches would exceed 1e-9.
    EXPECT_NEAR(ease_curve(24, std::nextafter(0.5, 0.0)), 0.5, 1e-9);
    for (uint32_t type : {6u, 9u, 12u, 15u}) {
        EXPECT_NEAR(ease_curve(type, 0.5), 0.5, 1e-15) << type;
        EXPECT_NEAR(ease_curve(type, std::nextafter(0.5, 0.0)), 0.5, 1e-9) << type;
    }
    EXPECT_NEAR(ease_curve(4, 0.5), 0.25, 1e-15);
    EXPECT_NEAR(ease_curve(5, 0.5), 0.75, 1e-15);
    EXPECT_NEAR(ease_curve(7, 0.5), 0.125, 1e-15);
    // The fraction is (2^4 - 1) / (2^8 - 1), about 0.059.
    EXPECT_NEAR(ease_curve(16, 0.5), 15.0 / 255.0, 1e-15);
    EXPECT_NEAR(ease_curve(21, 0.5), std::sqrt(0.75), 1e-15);
    EXPECT_NEAR(ease_curve(27, 0.5), 0.5, 1e-12);
}

} // namespace
