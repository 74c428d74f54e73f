// The wind twister and its ribbons.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/wind_twister.h"

#include <cmath>

namespace {

using namespace effect_test;

// The twister is checked as a column of 120 ribbons laid out in pairs, and a single ribbon is
// checked through the start and end values of its tweens. No update runs, so the numbers read are
// those set at spawning. The position tween carries the orbit: its first component is the angle
// and its third the radius.
class WindTwisterTest : public EffectTest {};

const float kAt[3] = {0.0f, 1.0f, 0.0f};

TEST_F(WindTwisterTest, TheColumnPairsRibbonsAtMirroredHeightsWidestAtItsMiddle)
{
    SpawnWindTwister(kAt, 5.0f, 10.0f, 0.2);
    const auto ribbons = live_billboard_list(5);
    ASSERT_EQ(ribbons.size(), 120u);
    // The first pair: no size and no orbit, one at the foot and one at the top.
    EXPECT_FLOAT_EQ(ribbons[0]->m_params.size[0], 0.0f);
    EXPECT_FLOAT_EQ(ribbons[0]->m_tweens[kTweenPosition].p1[2], 0.0f);
    EXPECT_FLOAT_EQ(ribbons[0]->m_params.position[1], 1.0f);
    // The foot stands at the height of the point, 1, and the top 10 above it, at 11.
    EXPECT_FLOAT_EQ(ribbons[1]->m_params.position[1], 11.0f);
    float widest = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < ribbons.size(); ++i) {
        const float radius = ribbons[i]->m_tweens[kTweenPosition].p1[2];
        // The strict comparison keeps the first of equal radii, and halving the index gives the
        // pair: the widest ribbon, at index 60 or 61, belongs to pair 30 of 60.
        if (radius > widest) {
            widest = radius;
            at = i / 2;
        }
        EXPECT_DOUBLE_EQ(ribbons[i]->m_elapsed, -0.2);
        // A ribbon still waiting out its delay has zero alpha, so it can't be seen before it
        // starts.
        EXPECT_EQ(ribbons[i]->m_current.color >> 24, 0u);
    }
    EXPECT_EQ(at, 30u);
    EXPECT_NEAR(widest, 1.0f, 1e-6f);
    EXPECT_FALSE(played(L"ef073")) << "the sounds wait with the column";
}

TEST_F(WindTwisterTest, ARibbonCirclesFourTimesASecondAndTurnsOnceASecond)
{
    const float centre[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(SpawnWindRibbon(2.0f, 0.5f, 1.5, 0.0, centre, 1.0f, 3.0f));
    const auto ribbons = live_billboard_list(5);
    ASSERT_EQ(ribbons.size(), 1u);
    const CBillboard* r = ribbons[0];
    // Twelve pi is six full turns; over the 1.5 s lifetime that makes four a second.
    EXPECT_FLOAT_EQ(r->m_tweens[kTweenPosition].p2[0] - r->m_tweens[kTweenPosition].p1[0], 12.0f * 3.1415927f);
    // The ribbon's own angle goes 3 pi, one and a half turns in 1.5 s, measured from wherever it
    // started.
    EXPECT_NEAR(r->m_tweens[kTweenAngle].p1[0] - r->m_params.angle, 3.0f * 3.1415927f, 1e-5f);
    EXPECT_FLOAT_EQ(r->m_tweens[kTweenSize].p1[0], 3.0f);
    // The texture shows mirrored by two random bits: each corner is 0 or 1 and opposite its pair.
    EXPECT_FLOAT_EQ(r->m_params.uv[0] + r->m_params.uv[2], 1.0f);
    EXPECT_FLOAT_EQ(r->m_params.uv[1] + r->m_params.uv[3], 1.0f);
}

TEST_F(WindTwisterTest, IdThirtyFiveBuildsTheColumnWithItsSounds)
{
    EXPECT_EQ(SpawnEffectByIdScaled(35, kAt, 2.0f, nullptr), nullptr);
    EXPECT_EQ(live_billboards(5), 120u);
    for (const wchar_t* name : {L"ef073", L"ef810", L"ef098"})
        EXPECT_TRUE(played(name)) << name;
}

} // namespace
