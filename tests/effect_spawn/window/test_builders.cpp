// The shared builders: what each makes, how it grows, fades and waits, and their edge cases.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builders.h"

#include <cmath>
#include <vector>

namespace {

using effect_test::EffectTest;
using effect_test::played_sounds;

// Calls the shared builders directly and reads back the billboards and models they leave in the
// engine. A test builds an effect, finds its parts through the returned pointer or through
// made(kind), then moves time on with UpdateEffects and reads the parts again. Tests that measure
// growth or fading run UpdateEffects(0) first, so the later steps add up to the age being checked.
// Loops over cases reset the engine before each build, because the counts cover whatever is live.
// Pointers are not read after a step that ends their effect.
class BuilderTest : public EffectTest {
protected:
    const float at[3] = {0, 0, 0};

    // Lists what is live at the moment of the call, so it has to be called again after a step that
    // may end parts.
    static std::vector<CBillboard*> made(int kind) { return effect_test::live_billboard_list(kind); }
    static std::size_t count(int kind) { return made(kind).size(); }
};

TEST_F(BuilderTest, BillboardHoldsItsAlphaUntilSeventyPercentAndEndsAtItsLifetime)
{
    CBillboard* b = SpawnBillboard(L"circle_11", at, 1.0, 2.0f, 0xC8FFFFFFu, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->m_zEnable);
    // The first update passes no time, so the seven steps of 0.1 below bring the billboard to 0.7
    // of its 1.0 s lifetime.
    UpdateEffects(0);
    for (int i = 0; i < 7; ++i)
        UpdateEffects(0.1);
    // 0xC8 is 200, so 199 is expected: the fade has just begun.
    EXPECT_EQ(b->m_current.color >> 24, 0xC8u - 1);  // 0.7 of the way, alpha just under the colour's
    // Size grows with the square root of the life passed: 2 * sqrt(0.7) is about 1.673, against
    // 1.4 for linear growth.
    EXPECT_NEAR(b->m_current.size[0], 2.0f * std::sqrt(0.7f), 1e-4f);
    // Brings the age to 1.01 s, just past the lifetime, so b is gone and must not be read below.
    UpdateEffects(0.31);
    EXPECT_EQ(count(5), 0u);
}

TEST_F(BuilderTest, RefusedBillboardsComeBackNull)
{
    // Kinds 16, -1 and 99 are out of range, on both sides. The null results alone would not show a
    // half-made effect left registered, hence the live count at the end.
    EXPECT_EQ(SpawnBillboard(L"circle_11", at, 1.0, 2.0f, 0xFFFFFFFFu, 16), nullptr);
    EXPECT_EQ(SpawnPrimitiveQuickGrow(L"circle_11", at, 1.0, 2.0f, 0xFFFFFFFFu, -1), nullptr);
    EXPECT_EQ(SpawnWindPuff(at, 0xFFFFFFFFu, 99, 1.0, 1.0f, 2.0f), nullptr);
    EXPECT_EQ(LiveEffectCount(), 0u);
}

TEST_F(BuilderTest, TubeRingsFaceTheCameraOrLieFlat)
{
    CEffectModel* facing = SpawnTubeEffect(at, 0xFF0000FFu, 3.0f, 0x00FF0000u, 0, 1.0f, 0.5);
    CEffectModel* flat = SpawnTubeEffectEx(at, 0xFF0000FFu, 3.0f, 0x00FF0000u, 0, 2.0f, 0.5);
    ASSERT_NE(facing, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(facing->m_faceCamera);
    EXPECT_FALSE(facing->m_zEnable);
    EXPECT_FALSE(flat->m_faceCamera);
    EXPECT_TRUE(flat->m_zEnable);
    EXPECT_EQ(facing->m_model.VertexCount(), 66u);
    // The 2.0f passed to the flat builder comes back as m_uv[3], with 8 in m_uv[2].
    EXPECT_FLOAT_EQ(flat->m_uv[3], 2.0f);
    EXPECT_FLOAT_EQ(flat->m_uv[2], 8.0f);
    UpdateEffects(0);
    // A quarter of the 0.5 s lifetime, chosen because its square root is exactly 0.5: half of the
    // final scale 3 gives 1.5.
    UpdateEffects(0.5 * 0.25);
    EXPECT_FLOAT_EQ(flat->m_scale[0], 1.5f);  // sqrt(0.25) of the way to 3
    // A flat ring spreads sideways without gaining height.
    EXPECT_EQ(flat->m_scale[1], 0.0f);
    // Set last, since the two tubes above have to be built first. A tube that gets no buffer comes
    // back as null.
    device.fail_buffers = true;
    EXPECT_EQ(SpawnTubeEffect(at, 0xFF0000FFu, 3.0f, 0x00FF0000u, 0, 1.0f, 0.5), nullptr);
}

TEST_F(BuilderTest, BallScatterWeakensGravityBelowSizeFour)
{
    // The gravity is compared exactly, while the width is random and is checked against a range
    // that width_scale stretches.
    struct case_t {
        float size, gravity, width_scale;
    };
    // Sizes 1 and 3 lie below the limit of four and size 6 above it.
    for (const case_t c : {case_t{1.0f, -3.0f, 1.5f}, case_t{6.0f, -33.0f, 4.5f}, case_t{3.0f, -23.0f, 3.0f}}) {
        // Without the reset, the second case would count 32 sparks instead of 16.
        ResetEffectEngine();
        SpawnBallScatter(at, 0xC8C86432u, c.size);
        const auto sparks = made(5);
        ASSERT_EQ(sparks.size(), 16u);
        for (const CBillboard* b : sparks) {
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenPosition].p2[1], c.gravity);
            // For size 1 the range is 0.05 * 1.5 = 0.075 to 0.12 * 1.5 = 0.18; the 1e-5 allows for
            // float rounding.
            EXPECT_GE(b->m_params.size[0], 0.05f * c.width_scale - 1e-5f);
            EXPECT_LE(b->m_params.size[0], 0.12f * c.width_scale + 1e-5f);
        }
    }
}

TEST_F(BuilderTest, DelayedBurstsStartEachParticleWithinTheirWindow)
{
    SpawnHitBurst(at, 0xC8C86432u, 0.1f, 1.0f, 0, 1.0, 0.3);
    SpawnBallBurst(at, 0xC8C86432u, 0.1f, 1.0f, 5, 1.0, 0.3);
    const auto parts = made(5);
    ASSERT_EQ(parts.size(), 17u);
    for (const CBillboard* b : parts) {
        // A negative elapsed time is a wait: a part at -0.32 starts 0.32 s from now. The delay of
        // 0.3 is the shortest wait, and a random extra of up to 0.05 s spreads the starts.
        EXPECT_LE(b->m_elapsed, -0.3);
        EXPECT_GE(b->m_elapsed, -0.35);
        EXPECT_DOUBLE_EQ(b->m_lifetime, 0.35);
    }
}

TEST_F(BuilderTest, PieceCountsOfTheCompositeHits)
{
    // The lambdas capture nothing, which lets them convert to the plain function pointer in build.
    struct case_t {
        const char* name;
        void (*build)(const float*);
        std::size_t kind2, kind5;
    };
    // Sums are written out piece by piece. The two ring flash rows show what a ring costs: 6 parts
    // without rings and 10 with two, so 2 parts a ring.
    const case_t cases[] = {
        {"ring flash without rings", [](const float* p) { SpawnRingFlash(p, 0xF0C83232u, 1.0f, 0, 1.4f, 0.0); }, 0, 6},
        {"ring flash of two", [](const float* p) { SpawnRingFlash(p, 0xF0C83232u, 1.0f, 2, 1.4f, 0.0); }, 0, 10},
        {"hit flash set with streaks",
         [](const float* p) { SpawnHitFlashSet(p, 0xA0C85032u, 1.0f, 0.3f, 0xDCC85032u, 1.2f, true, 0.0); }, 0, 6},
        {"hit flash set", [](const float* p) { SpawnHitFlashSet(p, 0xA0C85032u, 1.0f, 0.3f, 0xDCC85032u, 2.0f, false, 0.0); },
         0, 4},
        {"scatter hit", [](const float* p) { SpawnScatterHit(p, 1.0f); }, 0, 16 + 6 + 4 + 12},
        {"burst hit", [](const float* p) { SpawnBurstHit(p, 1.0f); }, 0, 12 + 6 + 12},
        {"blue preset", [](const float* p) { SpawnHitPresetBlue(p, 1.0f, 0.0f); }, 0, 6 + 8 + 12},
        {"pink preset", [](const float* p) { SpawnHitPresetPink(p, 1.0f, 0.0f); }, 0, 4 + 6 + 12},
        {"blood spray", [](const float* p) { SpawnBloodSpray(p, 1.0f); }, 12, 0},
        {"blood splash", [](const float* p) { SpawnBloodSplash(p, 1.0f); }, 13, 0},
        {"cross slash", [](const float* p) { SpawnCrossSlash(p, 1.0f, 0.2f); }, 0, 12 + 8 + 8 + 12},
        {"cross shrink", [](const float* p) { SpawnCrossShrink(p, 1.0f); }, 0, 3},
        {"ball particles", [](const float* p) { SpawnBallParticles(p, 2.0f, 1.0f); }, 10, 10},
        {"explosion sprite", [](const float* p) { SpawnExplosionSprite(p, false, 1.0, 2.0f, 0.0); }, 1, 1},
        {"smoke triple", [](const float* p) { SpawnSmokeTriple(p, 0x80FFFFFFu, 1.0f, nullptr, 0, 0.0, 1.0); }, 3, 0},
    };
    for (const case_t& c : cases) {
        ResetEffectEngine();
        c.build(at);
        // Counted before any update, while no part can have reached the end of its life.
        EXPECT_EQ(count(2), c.kind2) << c.name;
        EXPECT_EQ(count(5), c.kind5) << c.name;
        // Drops the draws recorded for earlier cases, so the capacity check below sees just this
        // effect.
        device.draws.clear();
        UpdateEffects(0);
        UpdateEffects(0.5);
        for (int group = 0; group < kEffectGroupCount; ++group)
            DrawEffects(group, -1);
        // A batch larger than the vertex buffer would write past its end, so no single draw may
        // exceed the capacity.
        for (const auto& draw : device.draws)
            EXPECT_LE(draw.vertices, kBatchVertexCapacity) << c.name;
    }
}

TEST_F(BuilderTest, AngledHitFlashTurnsNegativeAnglesAndMirrorsForNegativeYaw)
{
    EffectSpawnRequest r;
    r.scale = 1.0f;
    r.param1 = -90.0f;
    r.rotation[0] = -1.0f;
    r.param2 = 2.0f;
    SpawnAngledHitFlash(r, 0.0);
    const auto parts = made(5);
    ASSERT_EQ(parts.size(), 4u);
    // With param1 at -90 and a negative yaw the parts end at +90 degrees, about 1.5708 radians.
    for (const CBillboard* b : parts)
        EXPECT_FLOAT_EQ(b->m_params.angle, 90.0f * 0.017453292f);
    EXPECT_EQ(parts[0]->m_params.color, 0xB43232C8u);
    EXPECT_EQ(parts[1]->m_params.color, 0xFF3232C8u);
}

TEST_F(BuilderTest, ColourTypesOutsideOneToSixTakeTheDefaultRow)
{
    // Takes the values next to the range, 0 and 7, as well as a negative and a large one.
    for (int type : {0, 7, -1, 100})
        EXPECT_EQ(SparkleColorByType(type), 0xC8C86432u) << type;
    // The top byte is zero: the end colour of type 6 is fully transparent and keeps the default
    // row's RGB.
    EXPECT_EQ(ShineEndColorByType(6), 0xC86432u);
    EXPECT_EQ(ShineColorByType(6), ShineColorByType(0));
    EffectSpawnRequest r;
    r.scale = 3.0f;
    // Either 7 or 8 would be out of range, so the fraction cannot bring this type back into the
    // table.
    r.param1 = 7.9f;
    SpawnTypedSparkle(r);
    ASSERT_EQ(played_sounds().size(), 1u);
    EXPECT_NE(played_sounds()[0].path.find(L"sb002"), std::wstring::npos);  // size 3 is still small
    EXPECT_EQ(made(5)[0]->m_params.color, 0xC8C86432u);
}

TEST_F(BuilderTest, CrossCircleAndWindPuffEndWhereTheyBegan)
{
    SpawnCrossCircle(at, 0x96FFFFFFu, 1.0, 2.0f, 0.0f, 0, 0.0);
    const auto parts = made(5);
    ASSERT_EQ(parts.size(), 2u);
    // The second circle has a third of the alpha: 0x96 is 150, so 50.
    EXPECT_EQ(parts[1]->m_params.color >> 24, 0x96u / 3);
    UpdateEffects(0);
    UpdateEffects(0.5);
    // Half way through, the first circle is at its full size of 2.
    EXPECT_FLOAT_EQ(parts[0]->m_current.size[0], 2.0f);
    // Stops at 0.9999 s, just short of the lifetime, so both circles still exist and can be read
    // at nearly their last size.
    UpdateEffects(0.4999);
    EXPECT_NEAR(parts[0]->m_current.size[0], 0.0f, 1e-3f);
    EXPECT_NEAR(parts[1]->m_current.size[0], 0.6f, 1e-3f);
    CBillboard* puff = SpawnWindPuff(at, 0xFFFFFFFFu, 5, 1.0, 1.5f, 1.5f);
    ASSERT_NE(puff, nullptr);
    // The start and end sizes are equal, so the size alone could not tell which ease was set; the
    // pointer is compared instead.
    EXPECT_EQ(puff->m_tweens[kTweenSize].ease, EaseSquare);
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(puff->m_current.size[0], 1.5f);
}

TEST_F(BuilderTest, ExplosionSpriteStartTimeDelaysBothCopies)
{
    // The builder makes one copy of kind 2 and one of kind 5. The start time of -0.25 becomes the
    // elapsed time of both, so they appear together after 0.25 s.
    ASSERT_TRUE(SpawnExplosionSprite(at, true, 0.8, 2.0f, -0.25));
    const auto parts = made(2);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_DOUBLE_EQ(parts[0]->m_elapsed, -0.25);
    EXPECT_DOUBLE_EQ(made(5)[0]->m_elapsed, -0.25);
    EXPECT_TRUE(made(5)[0]->m_zEnable);
}

} // namespace
