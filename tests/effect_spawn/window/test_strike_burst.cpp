// Strike and bubble bursts: the whirl burst, the stone thrust, the smoke fountain, the rising
// bubble and its path, and the bubble splash.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/strike_burst.h"

#include <cmath>
#include <limits>

namespace {

using namespace effect_test;

// Spawns strike and bubble effects through their spawn functions or by request id, then checks the
// billboards, effect slots and sounds left behind. Most pieces come from recipes that hand back no
// pointer to them, so the tests pick them out of the live kind-5 list by colour, lifetime or
// class. The bubble path is also called directly as a tween function, with its own slot and times.
// Several checks pass an unusually large scale to show which sizes do not follow it.
class StrikeBurstTest : public EffectTest {};

// The middle coordinate is zero, so heights expected above this point equal the bare offset.
const float kAt[3] = {1.0f, 0.0f, -2.0f};

// The fountain's wind smoke: kind-5 primitives of the smoke colour.
std::vector<CBillboard*> fountain_smoke()
{
    // The fountain's sparks share this colour, so only the lifetime of 0.8 tells smoke from spark.
    // The mask drops the alpha byte, which therefore plays no part in the match.
    std::vector<CBillboard*> out;
    for (CBillboard* b : live_billboard_list(5))
        if ((b->m_params.color & 0xFFFFFFu) == 0x6464C8u && b->m_lifetime == 0.8)
            out.push_back(b);
    return out;
}

TEST_F(StrikeBurstTest, TheFountainMakesSmokeEveryTenthOfItsDuration)
{
    struct case_t {
        double duration;
        std::size_t smokes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In double arithmetic 0.3 / 0.1 comes out just under 3, which agrees with the two smokes
    // expected here, while 0.5 / 0.1 gives exactly 5. Zero, negative and NaN durations must give
    // none, and a huge one must stop at the cap.
    for (const case_t c : {case_t{0.05, 0}, case_t{0.0, 0}, case_t{-1.0, 0}, case_t{nan, 0}, case_t{0.5, 5},
                           case_t{0.3, 2}, case_t{1e12, kFountainSmokeCap}}) {
        // Billboards and recorded sounds would otherwise pile up from case to case, and an ef600
        // from an earlier duration would satisfy the sound check.
        ResetEffectEngine();
        played_sounds().clear();
        SpawnSmokeFountain(kAt, 2.0f, c.duration);
        const auto smoke = fountain_smoke();
        EXPECT_EQ(smoke.size(), c.smokes) << c.duration;
        // A negative elapsed time is a start delay: smoke 3 begins at -0.3, three tenths after the
        // first. The second bound keeps the capped case from checking more than its first five.
        for (std::size_t i = 0; i < smoke.size() && i < 5; ++i)
            EXPECT_NEAR(smoke[i]->m_elapsed, -0.1 * static_cast<double>(i), 1e-12);
        int sparks = 0;
        for (CBillboard* b : live_billboard_list(5))
            sparks += (b->m_params.color & 0xFFFFFFu) == 0x6464C8u && b->m_lifetime != 0.8;
        EXPECT_EQ(sparks, 20) << "the sparks come whatever the duration";
        EXPECT_TRUE(played(L"ef600"));
    }
}

TEST_F(StrikeBurstTest, FountainSparkSizesIgnoreTheScale)
{
    // A duration of zero makes no smoke, so the loop below meets sparks alone. At scale 50 a size
    // multiplied by the scale would land far outside 0.1 to 0.5.
    SpawnSmokeFountain(kAt, 50.0f, 0.0);
    for (CBillboard* b : live_billboard_list(5)) {
        EXPECT_GE(b->m_params.size[0], 0.1f);
        EXPECT_LE(b->m_params.size[0], 0.5f);
        EXPECT_FLOAT_EQ(b->m_tweens[kTweenPosition].p2[1], -30.0f);
    }
}

TEST_F(StrikeBurstTest, TheBubblePathMeetsTheStraightLineAtThirdsAndSwingsMostLate)
{
    TweenSlot slot;
    const float end[3] = {0.0f, 4.0f, 0.0f};
    const float wobble[3] = {1.0f, 0.0f, 0.0f};
    // The end point becomes the slot's p1 and the sideways wobble its p2, the same places the
    // spawned bubble's path is read from further down.
    slot.Set(TweenBubbleRise, EaseLinear, end, 3, wobble, 3);
    const float start[3] = {0.0f, 0.0f, 0.0f};
    float out[3];
    // The sideways part is a sine of three half waves over the path, so it is zero at x = 0, 1/3,
    // 2/3 and 1. What remains at those times is the straight rise, for instance 4 * 1/3 = 1.333 at
    // the first third.
    for (double x : {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}) {
        TweenBubbleRise(out, start, x * 3.0, 3.0, slot);
        EXPECT_NEAR(out[0], 0.0f, 1e-5f) << x;
        EXPECT_NEAR(out[1], 4.0f * x, 1e-5f) << x;
    }
    TweenBubbleRise(out, start, 0.5, 3.0, slot);  // x = 1/6: sin = 1, factor 0.2 + 0.8 / 6
    EXPECT_NEAR(out[0], 0.2 + 0.8 / 6.0, 1e-5);
    TweenBubbleRise(out, start, 2.5, 3.0, slot);  // x = 5/6: the widest swing
    // The factor 0.2 + 0.8x grows along the path, so this crest reaches 0.867 where the one at x =
    // 1/6 reaches only 0.333.
    EXPECT_NEAR(out[0], 0.2 + 0.8 * 5.0 / 6.0, 1e-5);
}

TEST_F(StrikeBurstTest, ABubbleRisesFourTimesItsScaleAndSwingsSideways)
{
    CBillboard* bubble = SpawnBubble(kAt, 2.0f);
    ASSERT_NE(bubble, nullptr);
    EXPECT_NE(dynamic_cast<CBBSprite*>(bubble), nullptr);
    EXPECT_EQ(bubble->m_kind, 5);
    EXPECT_DOUBLE_EQ(bubble->m_lifetime, 1.8);
    const TweenSlot& path = bubble->m_tweens[kTweenPosition];
    // The path's end is an absolute position: scale 2 times 4 gives 8 above the spawn height.
    EXPECT_FLOAT_EQ(path.p1[1], kAt[1] + 8.0f);
    // The swing may go to either side, so only its magnitude is held to a range.
    EXPECT_GE(std::fabs(path.p2[0]), 1.2f);
    EXPECT_LE(std::fabs(path.p2[0]), 2.0f);
    // The end size is compared with the bubble's own starting size, so the check holds whatever
    // size it was given.
    EXPECT_FLOAT_EQ(bubble->m_tweens[kTweenSize].p1[0], 5.0f * bubble->m_params.size[0]);
}

TEST_F(StrikeBurstTest, TheSplashBubblesKeepTheirSizeWhateverTheScale)
{
    EffectSpawnRequest r;
    r.id = 291;
    r.scale = 40.0f;
    // The request returns null even though it makes billboards, so the pieces have to be found in
    // the live list.
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    int big = 0, small = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        if (b->m_params.color != 0xA0FFFFFFu)
            continue;
        const float s = b->m_params.size[0];
        // The two size bands do not touch (0.21 against 0.28), so the single test against 0.28 on
        // the next line is enough to sort a bubble into big or small.
        EXPECT_TRUE((s >= 0.28f && s <= 0.42f) || (s >= 0.14f && s <= 0.21f)) << s;
        (s >= 0.28f ? big : small)++;
    }
    EXPECT_EQ(big, 10);
    EXPECT_EQ(small, 10);
    EXPECT_TRUE(played(L"sb002") && played(L"sb005"));
}

TEST_F(StrikeBurstTest, TheStoneThrustRingsFaceAlongTheFacing)
{
    // The last argument is a yaw of a quarter turn, which turns the facing from +z to +x; the ring
    // axes must therefore be (1, 0, 0).
    SpawnStoneThrust(kAt, 2.0f, 1.5707964f);
    int rings = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        auto* ring = dynamic_cast<CPrimitive*>(b);
        // Both ring colours are compared with their alpha included, and billboards that are not
        // primitives are skipped because they have no axis to read.
        if (!ring || (b->m_params.color != 0x64C86432u && b->m_params.color != 0x64FFFFFFu))
            continue;
        ++rings;
        EXPECT_NEAR(ring->m_axis[0], 1.0f, 1e-6f);
        EXPECT_NEAR(ring->m_axis[2], 0.0f, 1e-6f);
    }
    EXPECT_EQ(rings, 3);
    EXPECT_EQ(count_effects<efEffect::CHitThrust2>(), 1);
    int stones = 0;
    for (CBillboard* b : live_billboard_list(5))
        stones += b->m_params.color == 0xC8F08C46u;
    EXPECT_EQ(stones, 24);
}

TEST_F(StrikeBurstTest, TheWhirlBurstRaisesSparksAndFlamesAroundItsWhirl)
{
    SpawnRotateBlowBurst(kAt, 2.0f);
    EXPECT_EQ(count_effects<efEffect::CRotateBlow>(), 1);
    int sparks = 0, flames = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        auto* p = dynamic_cast<CPrimitive*>(b);
        if (!p)
            continue;
        if (b->m_params.color == 0xC8C83232u && b->m_lifetime == 0.5) {
            ++sparks;
            // The rise is measured from the spark's own start, since sparks begin at different
            // places around the whirl. At scale 2 it is 12.
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenPosition].p1[1], b->m_params.position[1] + 12.0f);
            EXPECT_TRUE(p->m_alignToAxis && p->m_faceCamera);
        }
        flames += (b->m_params.color & 0xFFFFFFu) == 0xC85032u;
    }
    EXPECT_EQ(sparks, 40);
    EXPECT_EQ(flames, 40);
    EXPECT_TRUE(played(L"ef931") && played(L"ef077"));
}

} // namespace
