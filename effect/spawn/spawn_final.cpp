// Cases of the last recipes of the second visual family: eruptions and crush-rock fields (55, 56,
// 384, 385, 413 to 415, 549, 586), the crush grid (92), the wind twister (35), strike and bubble
// bursts (62, 192, 196, 262, 284, 288, 291), and the smoke disc, petal, leaf and slash recipes (4,
// 593, 597, 599, 601, 602, 730).
#include "effect/spawn/spawn_cases.h"

#include "effect/engine/effect_random.h"
#include "effect/engine/effect_sound.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/crush.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/crush_grid.h"
#include "effect/visual2/eruption.h"
#include "effect/visual2/impacts.h"
#include "effect/visual2/leaf_slash.h"
#include "effect/visual2/strike_burst.h"
#include "effect/visual2/wind_twister.h"

namespace effect_spawn {

namespace {

// Adapts a recipe that takes only a point. The recipe is a template argument, so each use is a
// plain function that fits the table; the request's scale has no effect on these ids.
template <void (*Recipe)(const float*)> CEffect* point_case(const EffectSpawnRequest& r)
{
    Recipe(r.position);
    return nullptr;
}

// Both eruption sizes follow the scale, the second twice the first: scale 5 gives 2 and 4. The two
// sounds are played here, once per request.
CEffect* eruption_and_rock(const EffectSpawnRequest& r)
{
    SpawnEruption(r.position, true, 0.4f * r.scale, 0.8f * r.scale, false, 0.3, 0.0);
    SpawnCrush(r.position, r.scale);
    efEffect::kit::PlaySounds({L"ef060", L"ef061"});
    return nullptr;
}

// Two eruptions at the same point that differ only in their last argument. Their sizes are fixed,
// so the request's scale is not used.
CEffect* eruption_pair(const EffectSpawnRequest& r)
{
    SpawnEruption(r.position, false, 3.0f, 6.0f, false, 0.3, 0.0);
    SpawnEruption(r.position, false, 3.0f, 6.0f, false, 0.3, -0.02);
    return nullptr;
}

// Id 586: 32 eruptions walking twice round the border of a square of half side 10, from (10, 0,
// 0) towards -z, then the ring of rotating hits.
CEffect* eruption_square(const EffectSpawnRequest& r)
{
    // Offsets in x and z, 5 apart: sixteen steps make up the border's length of 80. The height
    // stays that of the request.
    static const float kBorder[16][2] = {{10, 0},   {10, -5},  {10, -10}, {5, -10}, {0, -10}, {-5, -10},
                                         {-10, -10}, {-10, -5}, {-10, 0},  {-10, 5}, {-10, 10}, {-5, 10},
                                         {0, 10},    {5, 10},   {10, 10},  {10, 5}};
    for (int i = 0; i < 32; ++i) {
        const float at[3] = {r.position[0] + kBorder[i % 16][0], r.position[1], r.position[2] + kBorder[i % 16][1]};
        // The position wraps after 16 steps but the last argument keeps falling, so the second lap
        // continues the first: step 0 passes -0.04, step 16 at the same corner offset -0.296, and
        // step 31 -0.536.
        SpawnEruption(at, false, 3.0f, 6.0f, false, 0.3, -0.04 - 0.016 * i);
    }
    SpawnRotateHitRing(r.position, chosen::kEruptionSquareRedRing);
    return nullptr;
}

CEffect* crush_field(const EffectSpawnRequest& r)
{
    SpawnCrushField(r.position, r.scale, 0.0);
    efEffect::kit::PlaySounds({L"ef073", L"ef810", L"ef803", L"ef806"});
    return nullptr;
}

CEffect* wind_twister(const EffectSpawnRequest& r)
{
    // The third argument grows with the scale from a base of 3.3: scale 2 gives 5.5.
    SpawnWindTwister(r.position, r.scale, 1.1f * r.scale + 3.3f, 0.0);
    efEffect::kit::PlaySounds({L"ef073", L"ef810", L"ef098"});
    return nullptr;
}

// The flag picks the size at compile time: the fixed form passes 15 whatever the request's scale,
// the other passes the scale. Both use only the first rotation component.
template <bool Fixed> CEffect* stone_thrust(const EffectSpawnRequest& r)
{
    SpawnStoneThrust(r.position, Fixed ? 15.0f : r.scale, r.rotation[0]);
    return nullptr;
}

CEffect* smoke_fountain(const EffectSpawnRequest& r)
{
    SpawnSmokeFountain(r.position, r.scale, static_cast<double>(r.param1));
    return nullptr;
}

CEffect* bubble(const EffectSpawnRequest& r)
{
    SpawnBubble(r.position, r.scale);
    return nullptr;
}

// Hands over the whole request, so the recipe itself decides which fields it reads.
CEffect* bubble_splash(const EffectSpawnRequest& r)
{
    SpawnBubbleSplash(r);
    return nullptr;
}

// Four swirls stacked 0.8 apart, at heights 0, 0.8, 1.6 and 2.4 above the point, with last
// arguments from 0 to 0.3 in steps of 0.1. The request's scale is not used.
CEffect* maple_falls(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 4; ++i) {
        const float at[3] = {r.position[0], r.position[1] + 0.8f * static_cast<float>(i), r.position[2]};
        SpawnMapleSwirl(at, 4.0f, 0.1 * i);
    }
    // The new object is not handed back: the case returns null like the others here, so the caller
    // gets no handle to it.
    new efEffect::CSmokeBall(r.position, 0, 0, 0, 1.0 / 1.5);
    return nullptr;
}

CEffect* maple_burst(const EffectSpawnRequest& r)
{
    SpawnMapleBurst(r.position, 5.0f);
    PlayEffectSound(L"sb023", 100, 0.0);
    return nullptr;
}

CEffect* evasion_sparks(const EffectSpawnRequest& r)
{
    SpawnEvasionSparks(r.position, r.scale, r.param1);
    return nullptr;
}

// Each of the nine streaks draws its own direction, which moves its start by 1.2 times that
// vector, and then its own angle. The last argument rises by 0.15 per streak, from 0 to 1.2. The
// request's scale is not used.
CEffect* slash_streaks(const EffectSpawnRequest& r)
{
    for (int i = 0; i < 9; ++i) {
        float v[3];
        RandomDirection(v);
        const float at[3] = {r.position[0] + 1.2f * v[0], r.position[1] + 1.2f * v[1], r.position[2] + 1.2f * v[2]};
        SpawnSlashStreak(at, 8.0f, 360.0f * efEffect::DrawUnit(), 0.0f, 6.0f, 0.15 * i);
    }
    return nullptr;
}

} // namespace

// Recipes that take exactly a point and a scale go in through PointScaleCase; those needing other
// fields, fixed numbers or sounds have a wrapper above. Set overwrites without a check, so if
// another family fills one of these ids, the family added later wins. Id 413 lands in slot 412.
void AddFinalVisualCases(SpawnCaseTable& table)
{
    table.Set(413, eruption_and_rock);
    table.Set(549, eruption_pair);
    table.Set(586, eruption_square);
    table.Set(55, PointScaleCase<SpawnEruptionStrike>);
    // Shares its recipe with id 55, as 384 does with 56 and 262 with 192; a change to such a
    // recipe shows under both ids.
    table.Set(385, PointScaleCase<SpawnEruptionStrike>);
    table.Set(414, crush_field);
    table.Set(415, PointScaleCase<SpawnCrushFieldWide>);
    table.Set(56, PointScaleCase<SpawnCrushFieldHuge>);
    table.Set(384, PointScaleCase<SpawnCrushFieldHuge>);

    table.Set(92, point_case<SpawnCrushGrid>);
    table.Set(35, wind_twister);

    table.Set(192, PointScaleCase<SpawnRotateBlowBurst>);
    table.Set(262, PointScaleCase<SpawnRotateBlowBurst>);
    table.Set(62, stone_thrust<true>);
    table.Set(196, stone_thrust<false>);
    table.Set(284, smoke_fountain);
    table.Set(288, bubble);
    table.Set(291, bubble_splash);

    table.Set(4, point_case<SpawnSmokeDisc>);
    table.Set(730, point_case<SpawnKnifeFlurryRed>);
    table.Set(593, point_case<SpawnSakuraBlossom>);
    table.Set(599, maple_falls);
    table.Set(597, maple_burst);
    table.Set(601, evasion_sparks);
    table.Set(602, slash_streaks);
}

} // namespace effect_spawn
