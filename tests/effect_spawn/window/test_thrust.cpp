// Thrust hits, the spark swirl and the hit flash recipes.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/combo.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/slash.h"
#include "effect/visual2/hit_flash.h"
#include "effect/visual2/thrust.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace effect_test;

// Checks the thrust hits, the spark swirl, the combo aura and the hit flashes, made directly, by
// their spawn functions or by request id. A thrust is stepped through time and judged by the
// models and billboards it has made; the other recipes are judged right after spawning. Colours,
// delays and directions are read back from the live objects. Where a test runs several cases, the
// engine is reset between them so that counts and first matches belong to the current case.
class ThrustTest : public EffectTest {};

const float kAt[3] = {0.0f, 1.0f, 0.0f};
// A unit vector along +x, so signs and offsets along the thrust can be read from the first
// coordinate alone.
const float kAlong[3] = {1.0f, 0.0f, 0.0f};

// Returns thrusts in slot order, which tests with several of them rely on to match the order of
// making. The pointers are borrowed from the slots and must not be used after an update or reset
// that ends the effects.
std::vector<efEffect::CHitThrust3*> thrusts()
{
    std::vector<efEffect::CHitThrust3*> found;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i)
        if (auto* t = dynamic_cast<efEffect::CHitThrust3*>(g_effectSlots.entries[i]))
            found.push_back(t);
    return found;
}

TEST_F(ThrustTest, ALongFirstStepMakesConesRingsAndEveryDueBeam)
{
    auto* thrust = new efEffect::CHitThrust3(kAt, kAlong, false, 1.0f);
    UpdateEffects(0);
    // A step of zero makes no models; the cones need time to pass first.
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
    UpdateEffects(0.2);
    // Two cones, four rings (0.045 s) and five beams (0.035 s): the limit of four is asked once.
    EXPECT_EQ(count_effects<CEffectModel>(), 11);
    // 0.2 / 0.035 is 5.7, hence five beams, and 0.2 / 0.045 is 4.4, hence four rings; with the two
    // cones that makes the eleven models.
    EXPECT_EQ(thrust->m_beams, 5);
    // Besides its model, a beam brings one kind-5 billboard, while cones and rings bring none.
    EXPECT_EQ(live_billboards(5), 5u);
    UpdateEffects(0.1);
    EXPECT_EQ(thrust->m_beams, 5);  // no beams once four are made
    EXPECT_EQ(count_effects<efEffect::CHitThrust3>(), 1);
    UpdateEffects(0.06);  // 0.36: over
    EXPECT_EQ(count_effects<efEffect::CHitThrust3>(), 0);
}

TEST_F(ThrustTest, ModelsAreAimedAlongTheThrustInTheirColourSet)
{
    for (const bool blue : {false, true}) {
        ResetEffectEngine();
        new efEffect::CHitThrust3(kAt, kAlong, blue, 2.0f);
        UpdateEffects(0);
        // 0.01 is shorter than both the ring and the beam interval, so only cones exist and
        // first_effect is sure to return one.
        UpdateEffects(0.01);
        auto* cone = first_effect<CEffectModel>();
        ASSERT_NE(cone, nullptr);
        EXPECT_TRUE(cone->m_aim);
        EXPECT_FLOAT_EQ(cone->m_axis[0], 1.0f);
        // The cone starts behind the hit point, against the thrust direction; at scale 2 the
        // distance is 2.25.
        EXPECT_FLOAT_EQ(cone->m_start.position[0], -2.25f);
        EXPECT_EQ(cone->m_start.lastColor, blue ? 0x6487CDEBu : 0x64FF6446u);
    }
}

TEST_F(ThrustTest, ADelayedThrustStartsLater)
{
    SpawnHitThrust3(kAt, kAlong, 2.0f, 0.3);
    const auto made = thrusts();
    ASSERT_EQ(made.size(), 1u);
    // The delay is stored as negative elapsed time. The step of 0.2 below only brings it to -0.1,
    // so no model may exist yet.
    EXPECT_DOUBLE_EQ(made[0]->m_elapsed, -0.3);
    // The spawn function halves the scale it is given: 2.0 becomes 1.0.
    EXPECT_FLOAT_EQ(made[0]->m_scale, 1.0f);
    EXPECT_FALSE(made[0]->m_variant);
    UpdateEffects(0.2);
    EXPECT_EQ(count_effects<CEffectModel>(), 0);
}

TEST_F(ThrustTest, TheSwirlThrowsTwentyFourStrokesInItsColour)
{
    struct case_t {
        std::uint32_t colour, rgb;
    };
    // Colour 0 stands for white rather than black. The alpha passed in has no effect on the
    // strokes: 0x00 and 0xFF both end in the range of 160 to 239 checked below.
    for (const case_t c : {case_t{0, 0xFFFFFFu}, case_t{0x00C83232u, 0xC83232u}, case_t{0xFF102030u, 0x102030u}}) {
        ResetEffectEngine();
        SpawnSparkSwirl(kAt, c.colour, 2.0f);
        const auto strokes = live_billboard_list(5);
        ASSERT_EQ(strokes.size(), 24u);
        for (CBillboard* b : strokes) {
            EXPECT_EQ(b->m_params.color & 0xFFFFFFu, c.rgb);
            EXPECT_GE(b->m_params.color >> 24, 160u);
            EXPECT_LT(b->m_params.color >> 24, 240u);
            // Strokes start up to 0.2 s late, so their elapsed times lie between -0.2 and 0.
            EXPECT_LE(b->m_elapsed, 0.0);
            EXPECT_GE(b->m_elapsed, -0.2);
        }
    }
}

TEST_F(ThrustTest, TheFlurryMakesTenThrustsATenthApartAlongTheYaw)
{
    EffectSpawnRequest r;
    r.id = 253;
    r.scale = 2.0f;
    // The yaw is the first rotation entry. A quarter turn makes the thrusts point along +x.
    r.rotation[0] = 1.5707964f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    const auto made = thrusts();
    ASSERT_EQ(made.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Thrust i waits i tenths of a second, so the last one, with i = 9, starts at -0.9.
        EXPECT_NEAR(made[i]->m_elapsed, -0.1 * i, 1e-12);
        EXPECT_NEAR(made[i]->m_direction[0], 1.0f, 1e-6f);
        const float* p = made[i]->m_position;
        // The thrusts start at different points on a sphere of radius 1 around the origin, half of
        // the scale of 2.
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-5f);
    }
}

TEST_F(ThrustTest, BlueThrustsAndTheThunderThrustPlayTheirSounds)
{
    EffectSpawnRequest r;
    r.id = 237;
    r.scale = 1.0f;
    SpawnEffectById(r);
    const auto made = thrusts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->m_variant);
    // The request leaves its rotation alone, and a yaw of zero points along +z.
    EXPECT_FLOAT_EQ(made[0]->m_direction[2], 1.0f);
    EXPECT_TRUE(played(L"ef806"));
    EXPECT_GT(LiveEffectCount(), 2u);  // the lightning as well
}

TEST_F(ThrustTest, ComboAuraColoursByTypeInTheActorsUpdateClass)
{
    struct case_t {
        int type;
        std::uint32_t c1, c2;
    };
    // Types 0 and 8 share the grey pair and types 7 and 2 the blue one, so the cases cover both
    // shared pairs and one type with its own colours.
    for (const case_t c : {case_t{0, 0x46A0A0A0u, 0x54808080u}, case_t{8, 0x46A0A0A0u, 0x54808080u},
                           case_t{7, 0x646464C8u, 0x783232C8u}, case_t{2, 0x646464C8u, 0x783232C8u},
                           case_t{5, 0x78643296u, 0x9028143Cu}}) {
        ResetEffectEngine();
        SpawnComboAura(kAt, c.type, 1.0f);
        auto* combo = first_effect<efEffect::CCombo>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->m_colour1, c.c1) << c.type;
        EXPECT_EQ(combo->m_colour2, c.c2) << c.type;
        EXPECT_EQ(combo->m_updateMask, kEffectMaskActor);
        // The aura switches the spawn class while it makes its combo and has to switch it back; a
        // flag left set would put later effects into the actor class.
        EXPECT_FALSE(g_effectMask2Spawn);
        // What the same step makes next runs in the plain class again.
        SpawnSparkSwirl(kAt, 0, 1.0f);
        EXPECT_EQ(live_billboard_list(5).back()->m_updateMask, kEffectMaskPlain);
    }
}

TEST_F(ThrustTest, TheFlashAngleTurnsOnlyTheFlash)
{
    std::vector<std::vector<float>> angles;
    for (const float a : {0.0f, 1.5707964f}) {
        ResetEffectEngine();
        // Both runs start from the same random state, so they draw the same numbers and differ
        // only through the angle passed in. Without this the angles could not be compared piece by
        // piece.
        xorshift128_state = {1, 2, 3, 4};
        SpawnBlueHitFlash(kAt, 1.0f, a);
        std::vector<float> seen;
        // Going through the kinds in a fixed order gives the same piece the same index in both
        // runs.
        for (int kind = 0; kind < 9; ++kind)
            for (CBillboard* b : live_billboard_list(kind))
                seen.push_back(b->m_params.angle);
        angles.push_back(seen);
    }
    // The lengths must agree before the loop indexes both lists.
    ASSERT_EQ(angles[0].size(), angles[1].size());
    int turned = 0;
    for (std::size_t i = 0; i < angles[0].size(); ++i)
        if (angles[0][i] != angles[1][i]) {
            ++turned;
            EXPECT_FLOAT_EQ(angles[1][i] - angles[0][i], 1.5707964f);
        }
    EXPECT_GT(turned, 0);
    // At least one piece has to turn and at least one has to stay, since the angle belongs to the
    // flash and not to its other pieces.
    EXPECT_LT(static_cast<std::size_t>(turned), angles[0].size());
}

TEST_F(ThrustTest, EightBlueFlashesRingTheRotatingHit)
{
    EffectSpawnRequest r;
    r.id = 88;
    r.scale = 2.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    EXPECT_EQ(count_effects<efEffect::CRotateHit>(), 1);
    EXPECT_TRUE(played(L"ef810"));
    EXPECT_TRUE(played(L"ef014"));
    // Every flash's pieces sit at a quarter of the scale above the point.
    int raised = 0;
    // A quarter of the scale of 2 is 0.5, which a float holds exactly, so an exact comparison is
    // enough.
    for (int kind = 0; kind < 9; ++kind)
        for (CBillboard* b : live_billboard_list(kind))
            raised += b->m_params.position[1] == 0.5f ? 1 : 0;
    // More than eight raised pieces means that eight flashes give more than one each on average.
    EXPECT_GT(raised, 8);
}

TEST_F(ThrustTest, YawRowsGoAlongTheLevelDirectionOfTheYaw)
{
    EffectSpawnRequest r;
    r.id = 557;
    r.scale = 2.0f;
    r.rotation[0] = 1.5707964f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* impact = first_effect<efEffect::CDirImpact>();
    ASSERT_NE(impact, nullptr);
    EXPECT_NEAR(impact->m_direction[0], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(impact->m_size, 2.0f);
    // Only the id changes between the cases; the scale of 2 and the quarter-turn yaw carry over
    // from the first request, which is why the reach is 2 and the direction has no z part.
    for (const auto& [id, colour] : {std::pair{582, 0xC832C832u}, std::pair{583, 0xC8C86432u}}) {
        ResetEffectEngine();
        r.id = id;
        SpawnEffectById(r);
        auto* bubbles = first_effect<efEffect::CBubblePoison>();
        ASSERT_NE(bubbles, nullptr);
        EXPECT_EQ(bubbles->m_colour, colour);
        EXPECT_FLOAT_EQ(bubbles->m_reach, 2.0f);
        EXPECT_NEAR(bubbles->m_direction[2], 0.0f, 1e-6f);
    }
    ResetEffectEngine();
    r.id = 555;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CRotateHit>(), 1);
}

} // namespace
