// Directions of vectors and angles, and the battle's own atan2, sin and cos.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/logic/direction.h"
#include "battle/logic/trig.h"

using namespace tovel::battle::logic;

// Direction 0 is up, with y growing downwards, and the numbers run clockwise to 7. Other vectors
// go to the nearest eighth: (0.5, 1) lies at 153.4 degrees, or 3.41 eighths, and gives 3, while
// (0.3, 1) at 163.3 degrees gives 3.63 and so 4. A zero or NaN vector has no direction and gives
// -1.
TEST(Direction, VectorsGiveTheirEighth)
{
    struct Case {
        float x, y;
        int dir;
    } cases[] = {
        {0, -1, 0}, {1, -1, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}, {-1, 1, 5}, {-1, 0, 6}, {-1, -1, 7},
        {0, 0, -1}, {NAN, 1, -1}, {3, -1, 2}, {1, -3, 0}, {-5, -0.1f, 6}, {0.5f, 1, 3}, {0.3f, 1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dir8_from_vector(c.x, c.y), c.dir) << c.x << "," << c.y;
        // The way over the angle must agree with the direct one, also for the zero vector, whose
        // angle is NaN.
        EXPECT_EQ(angle_to_dir8(vector_angle(c.x, c.y)), c.dir) << "the angle of " << c.x << "," << c.y;
    }
    EXPECT_EQ(vector_angle(0, -1), 0.0f) << "up is 0";
    EXPECT_EQ(vector_angle(1, 0), float(exact_atan2(0, 1)) + 1.5707964f) << "a quarter turn added in single precision";
    EXPECT_TRUE(std::isnan(vector_angle(0, 0)));
    EXPECT_EQ(dir8_from_int_vector(2, 2), 3);
    EXPECT_EQ(dir8_from_int_vector(0, 0), -1);
}

TEST(Direction, AnglesWrapAndRoundHalfToEven)
{
    EXPECT_EQ(angle_to_dir8(0.0f), 0);
    EXPECT_EQ(angle_to_dir8(6.2831855f * 3), 0);
    EXPECT_EQ(angle_to_dir8(-1.5707964f), 6);
    EXPECT_EQ(angle_to_dir8(NAN), -1);
    // Half an eighth rounds to the even direction: 0.5 to 0, 1.5 to 2.
    EXPECT_EQ(angle_to_dir8(6.2831855f / 16), 0);
    // Rounding halves upwards would also give 2 here, but 1 for the sixteenth of a turn above, so
    // the first of the pair is the one that tells the rules apart.
    EXPECT_EQ(angle_to_dir8(6.2831855f * 3 / 16), 2);
}

// The result takes the divisor's side of zero: -1 becomes -1 + 4 = 3. A divisor of 0 gives 0
// rather than NaN, and positive infinity gives the divisor itself.
TEST(Direction, PositiveRemainder)
{
    EXPECT_FLOAT_EQ(fmod_positive(-1.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(fmod_positive(9.0f, 4.0f), 1.0f);
    EXPECT_EQ(fmod_positive(-4.0f, 4.0f), 0.0f);
    EXPECT_EQ(fmod_positive(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(fmod_positive(-INFINITY, 4.0f), 0.0f);
    EXPECT_EQ(fmod_positive(INFINITY, 4.0f), 4.0f);
    EXPECT_TRUE(std::isnan(fmod_positive(NAN, 4.0f)));
    EXPECT_TRUE(std::isnan(fmod_positive(1.0f, INFINITY)));
}

TEST(Trig, CloseToTheTrueValues)
{
    for (int i = -400; i <= 400; ++i) {
        // Runs from -14.84 to 14.84, more than two full turns each way.
        double x = i * 0.0371;
        EXPECT_NEAR(exact_sin(x), std::sin(x), 4e-16) << x;
        EXPECT_NEAR(exact_cos(x), std::cos(x), 4e-16) << x;
        double y = std::sin(i * 0.7) * 3.0;
        double z = std::cos(i * 0.3) * 2.0;
        EXPECT_NEAR(exact_atan2(y, z), std::atan2(y, z), 8e-16) << y << "," << z;
    }
}

TEST(Trig, SpecialValues)
{
    const double pi = 3.141592653589793;
    EXPECT_EQ(exact_atan2(0.0, 1.0), 0.0);
    EXPECT_EQ(exact_atan2(0.0, -1.0), pi);
    // The sign of a zero y picks the side of the cut, so -0.0 must not be treated as 0.0.
    EXPECT_EQ(exact_atan2(-0.0, -1.0), -pi);
    EXPECT_EQ(exact_atan2(1.0, 0.0), pi / 2);
    EXPECT_EQ(exact_atan2(-1.0, 0.0), -pi / 2);
    EXPECT_EQ(exact_atan2(INFINITY, INFINITY), pi / 4);
    EXPECT_TRUE(std::isnan(exact_atan2(NAN, 1.0)));
    EXPECT_TRUE(std::isnan(exact_sin(INFINITY)));
    EXPECT_EQ(exact_sin(0.0), 0.0);
    EXPECT_EQ(exact_cos(0.0), 1.0);
}
