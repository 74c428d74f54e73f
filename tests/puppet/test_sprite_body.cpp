/*
 * Checks how a sprite picks its image set and mirroring from the facing angle, that random start
 * fractions stay in range, and that a body without a sprite stays usable. The direction function
 * gets the previous mirror state as an argument, so its caller has to carry that state from one
 * call to the next.
 */
#include <gtest/gtest.h>

#include "puppet/puppet.h"
#include "puppet/sprite_body.h"

using namespace tovel::puppet;

namespace {

constexpr float degree = 0.017453292f;

} // namespace

TEST(SpriteDirection, ImageSetsAndMirrorsBySchemeAndFacing)
{
    // For eight directions the digit counts steps of 45 degrees away from 180: 135 gives 1, 90
    // gives 2 and 0 gives 4. The bias of one degree settles which side an exactly straight facing
    // belongs to. With two directions the straight rows return the previous mirror instead.
    struct case_t {
        const char* what;
        std::int32_t scheme;
        float facing_degrees;
        float bias;
        bool previous;
        std::int32_t digit;
        bool mirror;
    } cases[] = {
        {"eight: a quarter turn", 4, 90, degree, false, 2, true},
        {"eight: straight, bias back", 4, 0, -degree, false, 4, false},
        {"eight: facing away", 4, 180, degree, false, 0, false},
        {"eight: three eighths", 4, 135, degree, false, 1, true},
        {"four: a quarter turn", 3, 90, degree, false, 2, true},
        {"four: facing away", 3, 180, degree, false, 0, false},
        {"four: three quarters", 3, 270, degree, false, 2, false},
        {"two: straight keeps the mirror", 2, 180, degree, true, 1, true},
        {"two: straight keeps no mirror", 2, 180, degree, false, 1, false},
        {"two: a quarter turn", 2, 90, degree, false, 1, true},
        {"two: towards", 2, 0, degree, true, 3, true},
        {"two: three eighths back", 2, 45, degree, false, 3, true},
    };
    for (const auto& c : cases) {
        const direction_choice_t d = choose_direction(c.scheme, c.facing_degrees * degree, c.bias, c.previous);
        EXPECT_EQ(c.digit, d.digit) << c.what;
        EXPECT_EQ(c.mirror, d.mirror) << c.what;
    }
}

TEST(SpriteDirection, OneImageMirrorsWithHysteresis)
{
    bool mirror = false;
    std::vector<int> flips;
    for (int a = 0; a <= 200; ++a) {
        const bool now = choose_direction(1, a * degree, 0.0f, mirror).mirror;
        if (now != mirror)
            flips.push_back(a);
        mirror = now;
    }
    // Rising, the mirror goes on at 15 and off at 195, each 15 degrees past the straight line.
    // Falling from 200 it comes back only at 164, so between 165 and 194 the answer depends on the
    // side the angle came from.
    EXPECT_EQ((std::vector<int>{15, 195}), flips);
    flips.clear();
    for (int a = 200; a >= 100; --a) {
        const bool now = choose_direction(1, a * degree, 0.0f, mirror).mirror;
        if (now != mirror)
            flips.push_back(a);
        mirror = now;
    }
    EXPECT_EQ((std::vector<int>{164}), flips);
}

TEST(SpriteDirection, RandomStartsStayInTheirRange)
{
    reset_sprite_random();
    // Start at the opposite ends so that the first draw replaces both.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        const float u = next_sprite_random_fraction();
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_LT(lowest, 0.05f);
    EXPECT_GT(highest, 0.95f);
}

// A missing sprite still gives a body: playing fails, the length is 0, and the fog setting is
// stored and passed on to a clone.
TEST(SpriteBody, WithoutASpriteEverythingIsSilent)
{
    auto body = make_sprite_body(make_shared_wstring(L"NO_SUCH_SPRITE"), 0);
    EXPECT_FALSE(body->play(u8string_t("WALK"), 0.0, true));
    EXPECT_FALSE(body->play_times(u8string_t("WALK"), 0.0, 0.0, 1));
    EXPECT_FALSE(body->play_from(u8string_t("WALK"), 0.0, 0.0));
    EXPECT_EQ(0.0, body->motion_length(u8string_t("WALK")));
    EXPECT_FALSE(body->fog_fade());
    body->set_fog_fade(true);
    EXPECT_TRUE(body->fog_fade());
    auto copy = body->clone();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->fog_fade());
}
