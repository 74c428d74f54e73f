// The rotating blow, the shear cut and the heavy hit.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/rotate_blow.h"
#include "effect/visual2/shear_hit.h"

namespace {

using namespace effect_test;

class BlowTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// Counts the strokes by type and colour together: the cast drops billboards that are not
// primitives, and the mask ignores the top colour byte, so a white stroke counts at any value of
// that byte.
int wind_strokes()
{
    int n = 0;
    for (CBillboard* b : live_billboard_list(5))
        n += dynamic_cast<CPrimitive*>(b) != nullptr && (b->m_params.color & 0xFFFFFFu) == 0xFFFFFFu;
    return n;
}

TEST_F(BlowTest, TheWhirlBuildsItsTubesFlashesAndSmokeAtOnce)
{
    // No update follows, so everything counted below has to come from the constructor itself.
    new efEffect::CRotateBlow(kAt, true, 0.9, 1.0f, 3.0f);
    EXPECT_EQ(count_effects<CEffectModel>(), 4);  // two turning tubes, two flashes
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 1);
    EXPECT_DOUBLE_EQ(first_effect<efEffect::CSmoke>()->m_elapsed, 0.2);
    auto* tube = first_effect<CEffectModel>();
    // Both ends share the low bytes 3232C8; just the top byte changes, from FF to 32.
    EXPECT_EQ(tube->m_start.firstColor, 0xFF3232C8u);
    EXPECT_EQ(tube->m_start.lastColor, 0x323232C8u);
}

TEST_F(BlowTest, NoStrokeAtTheFirstUpdateAndOneForEachBoundaryCrossed)
{
    auto* blow = new efEffect::CRotateBlow(kAt, false, 0.9, 1.0f, 3.0f);
    // The slot is read while the blow exists, because the pointer may no longer be valid once the
    // effect has ended.
    const std::int32_t slot = blow->m_slot;
    UpdateEffects(0);
    EXPECT_EQ(wind_strokes(), 0);
    UpdateEffects(0.03);
    EXPECT_EQ(wind_strokes(), 1);
    // Sparks every 0.01 s, red without the variant.
    int sparks = 0;
    for (CBillboard* b : live_billboard_list(5))
        if ((b->m_params.color & 0xFFFFFFu) == 0xC84146u)
            ++sparks;
    // One step of 0.03 s has to catch up on 0.03 / 0.01 = 3 sparks, not emit one per update.
    EXPECT_EQ(sparks, 3);
    // The total is now 0.63 s, short of the 0.9 passed in, yet the blow must already be gone.
    UpdateEffects(0.6);
    EXPECT_FALSE(still_registered(blow, slot));
}

TEST_F(BlowTest, AShortWhirlEndsInItsFirstUpdate)
{
    auto* blow = new efEffect::CRotateBlow(kAt, true, 0.3, 1.0f, 1.0f);
    const std::int32_t slot = blow->m_slot;
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(blow, slot));
    EXPECT_EQ(count_effects<efEffect::CSmoke>(), 1);
}

TEST_F(BlowTest, TheShearCutFlaresInItsFirstUpdate)
{
    SpawnShearHit(kAt, 2.0f);
    auto* shear = first_effect<efEffect::CShearHit>();
    ASSERT_NE(shear, nullptr);
    // The scale is reduced on the way in: 2.0 becomes 0.4, a factor of 0.2.
    EXPECT_FLOAT_EQ(shear->m_scale, 0.4f);
    EXPECT_TRUE(played(L"ef803"));
    EXPECT_EQ(count_effects<efEffect::CExplode>(), 2);
    const std::int32_t slot = shear->m_slot;
    UpdateEffects(0);
    EXPECT_FALSE(still_registered(shear, slot));
    int cuts = 0;
    // The cuts are spread over two billboard lists, so both are searched; a v coordinate of 0.5
    // marks them.
    for (int kind : {5, 6})
        for (CBillboard* b : live_billboard_list(kind))
            cuts += b->m_params.uv[1] == 0.5f ? 1 : 0;
    EXPECT_EQ(cuts, 3);
}

TEST_F(BlowTest, TheGreenShearTakesItsOwnColours)
{
    SpawnShearHitGreen(kAt, 1.0f);
    auto* puff = first_effect<efEffect::CExplode>();
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->m_colour, 0x8C32C832u);
}

TEST_F(BlowTest, HeavyHitsWithoutTheFactorAreTheSameForEveryFactor)
{
    std::vector<std::uint32_t> counts;
    for (float factor : {1.0f, 3.0f}) {
        ResetEffectEngine();
        // Reseeding in each pass gives both factors the same random sequence, so a difference in
        // the counts can come from the factor alone. The state must not be all zeros, or xorshift
        // would yield zeros forever.
        xorshift128_state = {1, 2, 3, 4};
        SpawnHeavyHitBurst(kAt, false, 2.0f, factor);
        counts.push_back(LiveEffectCount());
        EXPECT_EQ(count_effects<efEffect::CConcentrate>(), 1);
        EXPECT_EQ(count_effects<efEffect::CExplode>(), 3);
        // The radius follows the scale of 2.0 and stays there for factor 3.0 too.
        EXPECT_FLOAT_EQ(first_effect<efEffect::CExplode>()->m_endRadius, 2.0f);
    }
    EXPECT_EQ(counts[0], counts[1]);
    // Clears the last burst; otherwise its own ring would be added to the two expected from id
    // 390.
    ResetEffectEngine();
    EffectSpawnRequest r;
    r.id = 390;
    r.scale = 2.0f;
    SpawnEffectById(r);
    EXPECT_EQ(count_effects<efEffect::CConcentrate>(), 2);
    EXPECT_TRUE(played(L"ef078c"));
}

} // namespace
