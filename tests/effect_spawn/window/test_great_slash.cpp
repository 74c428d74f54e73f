// Great slashes, burst waves and the slash over a square of eruptions.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/great_slash.h"

namespace {

using namespace effect_test;

// Checks slashes, burst waves and eruption squares by what they leave in the billboard manager and
// the effect list directly after spawning, with no clock step at all. The pieces carry no names,
// so the tests recognise them by a property: colour for rings, blades and streaks, colour with
// lifetime for sparks, and a pivot height of 1 for pillars. Delays are visible as negative elapsed
// times. Cases that share a test reset the engine between them, or the pieces of one would be
// counted in the next.
class GreatSlashTest : public EffectTest {};

const float kAt[3] = {0.0f, 1.0f, 0.0f};

struct slash_count_t {
    int rings, sparks, blades;
};

// The caller passes the colours because doubling a slash lowers their alpha to three quarters:
// 0x64 to 0x4B is 100 to 75, and 0x78 to 0x5A is 120 to 90. The spark colour stays the same in
// both forms.
slash_count_t count_slash(std::uint32_t ringColour, std::uint32_t bladeColour)
{
    slash_count_t c{0, 0, 0};
    for (CBillboard* b : live_billboard_list(5)) {
        c.rings += b->m_params.color == ringColour;
        c.sparks += b->m_params.color == 0xC8C85032u && b->m_lifetime == 0.4;
        c.blades += b->m_params.color == bladeColour;
    }
    return c;
}

TEST_F(GreatSlashTest, ADoubledSlashMakesTwiceTheRingsSparksAndBlades)
{
    SpawnGreatSlash(kAt, false, 2.0f, false);
    const slash_count_t single = count_slash(0x64C86496u, 0x78C85032u);
    EXPECT_EQ(single.rings, 3);
    EXPECT_EQ(single.sparks, 32);
    EXPECT_EQ(single.blades, 3);
    ResetEffectEngine();
    SpawnGreatSlash(kAt, true, 2.0f, false);
    const slash_count_t doubled = count_slash(0x4BC86496u, 0x5AC85032u);
    EXPECT_EQ(doubled.rings, 6);
    EXPECT_EQ(doubled.sparks, 64);
    EXPECT_EQ(doubled.blades, 6);
    for (CBillboard* b : live_billboard_list(5)) {
        if (b->m_params.color == 0x5AC85032u) {
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenSize].p1[0], 20.0f);  // 10 s, lying
            EXPECT_FLOAT_EQ(b->m_params.angle, -0.1f);
        }
    }
}

TEST_F(GreatSlashTest, StandingBladesStretchUpwards)
{
    SpawnGreatSlash(kAt, false, 2.0f, true);
    int blades = 0;
    for (CBillboard* b : live_billboard_list(5)) {
        if (b->m_params.color != 0x78C85032u)
            continue;
        {
            ++blades;
            EXPECT_FLOAT_EQ(b->m_params.size[0], 0.75f);
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenSize].p1[1], 15.0f);
            // The running count doubles as the blade's number, so the delays are 0.04, 0.08 and
            // 0.12 s. This relies on the list keeping the order in which the blades were made.
            EXPECT_NEAR(b->m_elapsed, -0.04 * blades, 1e-12);
        }
    }
    EXPECT_EQ(blades, 3);
}

TEST_F(GreatSlashTest, ScaleNoughtMeansSeven)
{
    EffectSpawnRequest r;
    r.id = 91;
    r.scale = 0.0f;
    SpawnEffectById(r);
    for (CBillboard* b : live_billboard_list(5)) {
        if (b->m_params.color == 0x78C85032u) {
            // 7.5 times the substituted scale of 7. A scale of 0 used as it stands would give
            // blades of no size.
            EXPECT_FLOAT_EQ(b->m_tweens[kTweenSize].p1[0], 52.5f);
        }
    }
}

TEST_F(GreatSlashTest, BurstWavesStartTheirLastWaveSevenTenthsLater)
{
    SpawnBurstWaves(kAt, true, 2.0f);
    const auto flares = all_effects_of<efEffect::CConcentrate>();
    ASSERT_EQ(flares.size(), 16u);
    // The last flare in the list is the one that waits longest, 0.7 s.
    EXPECT_DOUBLE_EQ(flares.back()->m_elapsed, -0.7);
    int streaks = 0;
    for (CBillboard* b : live_billboard_list(5))
        if (auto* p = dynamic_cast<CPrimitive*>(b); p && b->m_params.color == 0xF03232C8u) {
            ++streaks;
            EXPECT_FLOAT_EQ(p->m_axis[2], 0.0f) << "in the vertical x-y plane";
        }
    // Eight streaks for each of the 16 flares.
    EXPECT_EQ(streaks, 128);
    EXPECT_TRUE(played(L"ef026") && played(L"ef300"));
}

TEST_F(GreatSlashTest, TheSlashEruptionSquareAtScaleNoughtStillSounds)
{
    EffectSpawnRequest r;
    r.id = 729;
    // Scale 0 must not empty the effect: the delayed hit and the nine pillars are still expected.
    r.scale = 0.0f;
    SpawnEffectById(r);
    const auto hits = all_effects_of<efEffect::CRotateHit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0]->m_elapsed, -0.2);
    int pillars = 0;
    for (CBillboard* b : live_billboard_list(5))
        pillars += b->m_params.pivot[1] == 1.0f;
    EXPECT_EQ(pillars, 9);
}

TEST_F(GreatSlashTest, SlashIdsReachTheirEruptions)
{
    struct case_t {
        int id;
        int pillars;
    };
    // 460 and 461 set off eruptions of 13 and 25 pillars; the other three ids are slashes that
    // raise none.
    for (const case_t c : {case_t{460, 13}, case_t{461, 25}, case_t{391, 0}, case_t{641, 0}, case_t{607, 0}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.scale = 10.0f;
        // The spawn returns null for these ids although 460 and 461 do make pieces, so the result
        // can only be judged from the live billboards.
        EXPECT_EQ(SpawnEffectById(r), nullptr);
        int pillars = 0;
        for (CBillboard* b : live_billboard_list(5))
            pillars += b->m_params.pivot[1] == 1.0f;
        EXPECT_EQ(pillars, c.pillars) << c.id;
    }
}

} // namespace
