// The curse rain and its drops, the quil strike and the tube burst, and the shard bursts.
#include "tests/effect_spawn/effect_test_support.h"
#include "tests/effect_spawn/visual_counts.h"

#include "effect_engine/billboard.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/curse_rain.h"
#include "effect/visual2/quil_strike.h"
#include "effect/visual2/shard_burst.h"
#include "effect/visual2/upper.h"

#include <cmath>
#include <cstring>

namespace {

using namespace effect_test;

// Spawns the curse rain, quil strike, tube burst and shard bursts, some by id and some by direct
// call, and identifies their parts by colour, delay and model count. SpawnEffectById gives back
// null for the rain and the strike although it makes them, so these are looked up by type
// afterwards. Delays are read as negative elapsed times. One test follows the random generator's
// state, since the number of draws a burst takes decides what later random effects look like.
class CurseRainTest : public EffectTest {};

const float kAt[3] = {0.0f, 0.0f, 0.0f};

// Rain streaks are recognised by their exact colour, black with alpha 200, among other billboards
// of kind 2.
int streaks()
{
    int n = 0;
    for (CBillboard* b : live_billboard_list(2))
        n += b->m_params.color == 0xC8000000u;
    return n;
}

TEST_F(CurseRainTest, AStepOverAThousandPeriodsMakesSevenHundredDropsAndEnds)
{
    EffectSpawnRequest r;
    r.id = 426;
    r.scale = 1.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* rain = first_effect<efEffect::CCurseRain>();
    ASSERT_NE(rain, nullptr);
    const std::int32_t slot = rain->m_slot;
    UpdateEffects(0.0);
    EXPECT_EQ(rain->m_drops, 0) << "the first update makes no drop";
    EXPECT_EQ(streaks(), 0);
    // The rain makes 350 drops a second, so this step of about 2.86 s would allow 1000; the limit
    // stops it at the number reached after 2 s.
    UpdateEffects(1000.0 / 350.0 + 0.001);
    EXPECT_FALSE(still_registered(rain, slot));
    // The streaks are effects of their own, so they are still live after the rain has ended.
    EXPECT_EQ(streaks(), kCurseRainDrops);
    EXPECT_TRUE(played(L"ef940") && played(L"ef077"));
}

TEST_F(CurseRainTest, ADropFallsSlantwiseOntoItsPointAndSplashesWhenItLands)
{
    const float landing[3] = {1.0f, 0.0f, 2.0f};
    // The drop waits 0.1 s and then falls for 0.75 s.
    SpawnCurseRainDrop(0.75, 0.1, landing, 30.0f, 10.0f, 1.4f * 3.1415927f);
    CPrimitive* line = nullptr;
    int ripples = 0, droplets = 0;
    for (CBillboard* b : live_billboard_list(2)) {
        if (b->m_params.color == 0xC8000000u)
            line = dynamic_cast<CPrimitive*>(b);
        if (b->m_params.color == 0x32000000u) {
            ++ripples;
            // The ripples wait for the landing: 0.1 s of delay plus 0.75 s of fall.
            EXPECT_DOUBLE_EQ(b->m_elapsed, -0.85);
        }
        // Black with alpha 70 to 130. Ripples have alpha 50 and the streak 200, so neither is
        // counted as a droplet.
        if (b->m_params.color >> 24 >= 70 && b->m_params.color >> 24 <= 130 && (b->m_params.color & 0xFFFFFFu) == 0)
            ++droplets;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->m_elapsed, -0.1);
    // The streak's tween ends at the landing point's x of 1, while its starting x is larger, which
    // makes the fall slant.
    EXPECT_FLOAT_EQ(line->m_tweens[kTweenPosition].p1[0], 1.0f);
    EXPECT_GT(line->m_params.position[1], 20.0f) << "it starts high";
    EXPECT_GT(line->m_params.position[0], landing[0]) << "and falls towards -x";
    EXPECT_FALSE(line->m_zEnable);
    EXPECT_EQ(ripples, 6);
    EXPECT_EQ(droplets, 4);
    EXPECT_EQ(count_effects<CEffectModel>(), 4);
}

TEST_F(CurseRainTest, WithoutItsModelTheQuilStrikeEndsInItsFirstUpdate)
{
    EffectSpawnRequest r;
    r.id = 212;
    r.scale = 7.0f;
    EXPECT_EQ(SpawnEffectById(r), nullptr);
    auto* strike = first_effect<efEffect::CQuilStrike>();
    ASSERT_NE(strike, nullptr);
    // The request's scale of 7 does not pass into the model scale, which stays at 1.
    EXPECT_FLOAT_EQ(strike->m_modelScale, 1.0f);
    // The sound belongs to the spawn itself, so it plays although the strike ends in its first
    // update.
    EXPECT_TRUE(played(L"ef70z"));
    const std::int32_t slot = strike->m_slot;
    UpdateEffects(0.0);
    EXPECT_FALSE(still_registered(strike, slot));
    EXPECT_EQ(LiveEffectCount(), 0u) << "no landing smoke or rings";
}

TEST_F(CurseRainTest, TheTubeBurstSplashesWithFourTubesAndSixRings)
{
    SpawnTubeBurst(kAt, 2.0f, 0.1);
    const auto tubes = all_effects_of<CEffectModel>();
    ASSERT_EQ(tubes.size(), 4u);
    EXPECT_FALSE(tubes[0]->m_faceCamera) << "group 2 tubes do not face the camera";
    EXPECT_TRUE(tubes[2]->m_faceCamera);
    for (const CEffectModel* t : tubes)
        EXPECT_DOUBLE_EQ(t->m_elapsed, -0.1);
    int rings = 0;
    // Rings come in two colours, so both are added to reach six.
    for (CBillboard* b : live_billboard_list(5))
        rings += b->m_params.color == 0xA087CDEBu || b->m_params.color == 0xA0FFFFFFu;
    EXPECT_EQ(rings, 6);
}

TEST_F(CurseRainTest, ARefusedShardSkipsItsLaterDraws)
{
    // Every shard asked for while the engine releases everything is refused.
    const xorshift128_t before = xorshift128_state;
    // The probe spawns the burst from its own destruction, in the middle of ReleaseAllEffects,
    // when the engine takes no new effects.
    auto* probe = new probe_effect_t(16, 1, 1);
    probe->on_destroy = [] { SpawnShardBurst(kAt, 1.0, 0.0, 0.6f, 3.0f, 3.0f); };
    ReleaseAllEffects();
    const xorshift128_t after = xorshift128_state;
    // Rewinds the generator so the loop below replays the burst from the same starting state.
    xorshift128_state = before;
    // Repeats the draws of 30 refused shards, seven calls for each, in the order the burst makes
    // them. An added or dropped draw in the burst has to be matched here.
    for (int i = 0; i < 30; ++i) {
        Random01();
        efEffect::DrawUnit();
        efEffect::DrawUnit();
        rand_range_int(0, 2147483647);
        efEffect::DrawTurn();
        efEffect::DrawUnit();
        efEffect::DrawUnit();
    }
    // Equal states mean that the burst used up exactly these draws; one more or one less would
    // leave the generator elsewhere.
    EXPECT_EQ(std::memcmp(&after, &xorshift128_state, sizeof after), 0);
}

TEST_F(CurseRainTest, ShardsTakeTheSecondRowOfTheSheet)
{
    SpawnShardBurst(kAt, 1.0, 0.2, 0.6f, 3.0f, 3.0f);
    const auto shards = live_billboard_list(2);
    ASSERT_EQ(shards.size(), 30u);
    for (const CBillboard* b : shards) {
        // The sheet is divided into quarters: v runs from 0.25 to 0.5, the second row, and u spans
        // one column.
        EXPECT_FLOAT_EQ(b->m_params.uv[1], 0.25f);
        EXPECT_FLOAT_EQ(b->m_params.uv[3], 0.5f);
        EXPECT_FLOAT_EQ(b->m_params.uv[2] - b->m_params.uv[0], 0.25f);
        EXPECT_LE(b->m_elapsed, -0.2);
        // The burst's delay of 0.2 s plus a random wait of up to 0.6 s gives at most 0.8 s.
        EXPECT_GE(b->m_elapsed, -0.8);
    }
}

TEST_F(CurseRainTest, ShardIdsRaiseTheirColumns)
{
    struct case_t {
        int id;
        std::size_t shards;
        int streaks;
    };
    // Id 409 makes three times the shards of 408, 90 against 30, and adds 30 green streaks; both
    // raise a single column.
    for (const case_t c : {case_t{408, 30, 0}, case_t{409, 90, 30}}) {
        ResetEffectEngine();
        EffectSpawnRequest r;
        r.id = c.id;
        r.scale = 2.0f;
        SpawnEffectById(r);
        EXPECT_EQ(live_billboard_list(2).size(), c.shards) << c.id;
        EXPECT_EQ(count_effects<efEffect::CUpper>(), 1) << c.id;
        int green = 0;
        for (CBillboard* b : live_billboard_list(5))
            green += b->m_params.color == 0x7864FA14u;
        EXPECT_EQ(green, c.streaks) << c.id;
    }
}

} // namespace
