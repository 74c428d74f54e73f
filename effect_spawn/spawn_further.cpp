// Recipes of ids 531 to 707: further hits and skills, cut-ins, element burst rows, point cures and heals.
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_sound.h"
#include "effect/visual/arrow.h"
#include "effect/visual/builders.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/heal.h"
#include "effect/visual/ice.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/slash.h"

namespace effect_spawn {

namespace {

// The builder gets the point and the scale as they come. Null tells the caller that there is no
// effect object to hold, as with the other recipes defined here.
CEffect* wave_impact(const EffectSpawnRequest& r)
{
    SpawnWaveImpact(r.position, r.scale);
    return nullptr;
}

// Tilt picks one of two fixed angles instead of being an angle itself: 0 gives -0.1 (id 545) and
// any other value gives 1.4 (id 546). The request's scale is not used.
template <int Tilt> CEffect* slash_flash(const EffectSpawnRequest& r)
{
    SpawnSlashFlash(r.position, Tilt == 0 ? -0.1f : 1.4f);
    return nullptr;
}

template <bool Variant> CEffect* slash_hit_small(const EffectSpawnRequest& r)
{
    // The scale multiplies a base size, so a scale of 2 doubles the hit; Variant is passed on
    // unchanged.
    SpawnSlashHitSmall(r.position, Variant, chosen::kSlashHitSmallSize * r.scale);
    return nullptr;
}

template <bool Variant> CEffect* slash_hit_large(const EffectSpawnRequest& r)
{
    SpawnSlashHitLarge(r.position, Variant, chosen::kSlashHitLargeSize * r.scale);
    return nullptr;
}

CEffect* rotate_hit_blue(const EffectSpawnRequest& r)
{
    // The new object's pointer is not kept, so size, colour and life must all be settled in this
    // call.
    new efEffect::CRotateHit(r.position, chosen::kRotateHitSize * r.scale, 0xC86464C8u, chosen::kRotateHitLife);
    // The four sounds share a delay of 0.0 and so start together; the red hit plays just the last
    // two.
    for (const wchar_t* name : {L"ef060", L"ef061", L"ef073", L"ef810"})
        PlayEffectSound(name, 100, 0.0);
    return nullptr;
}

CEffect* rotate_hit_red(const EffectSpawnRequest& r)
{
    new efEffect::CRotateHit(r.position, chosen::kRotateHitSize * r.scale, 0xC8C83232u, chosen::kRotateHitLife);
    for (const wchar_t* name : {L"ef073", L"ef810"})
        PlayEffectSound(name, 100, 0.0);
    return nullptr;
}

// Takes the point alone, so a request's scale has no effect on id 553, unlike 550 and 554.
CEffect* rotate_hit(const EffectSpawnRequest& r)
{
    SpawnRotateHit(r.position);
    return nullptr;
}

CEffect* fan_thrust(const EffectSpawnRequest& r)
{
    // Only the first rotation component is used; the other components and the scale are ignored.
    SpawnFanThrust(r.position, r.rotation[0]);
    return nullptr;
}

CEffect* hit_spark(const EffectSpawnRequest& r)
{
    SpawnHitSpark(r.position, r.scale);
    return nullptr;
}

// Colour is a template argument because a row holds a plain function without extra data; each
// colour thus becomes its own function. 0xC8FF4646 reads as alpha 200, red 255, green 70, blue 70.
template <std::uint32_t Colour> CEffect* cross_shine(const EffectSpawnRequest& r)
{
    SpawnCrossShine(r.position, Colour, chosen::kCrossShineSize * r.scale);
    return nullptr;
}

CEffect* down_hit_rings(const EffectSpawnRequest& r)
{
    SpawnDownHitRings(r.position, chosen::kDownHitRingsSize * r.scale);
    return nullptr;
}

// Ids are not in ascending order (596 follows 640), so look through the whole list before adding
// one.
const SpawnRow kFurtherHitRows[] = {
    {533, PointScaleCase<SpawnFireBurstSmall>},
    {534, PointScaleCase<SpawnFireBurstMedium>},
    {535, PointScaleCase<SpawnFireBurstLarge>},
    {545, slash_flash<0>},
    {546, slash_flash<1>},
    {547, slash_hit_small<false>},
    {550, rotate_hit_blue},
    {551, slash_hit_large<false>},
    {553, rotate_hit},
    {554, rotate_hit_red},
    {556, wave_impact},
    {558, fan_thrust},
    {559, hit_spark},
    {564, cross_shine<0xC8FF4646u>},
    {565, cross_shine<0xC8DCDC28u>},
    {566, cross_shine<0xC8648CFFu>},
    {567, cross_shine<0xC8A028FFu>},
    {568, cross_shine<0xC8C8C8C8u>},
    {610, ArrowShotCase<SpawnArrowD>},
    {624, ArrowShotCCase},
    {636, slash_hit_small<true>},
    {637, slash_hit_large<true>},
    {640, down_hit_rings},
    {596, PointScaleCase<SpawnCrossShrink>},
    {686, PointScaleCase<SpawnFrostVortex>},
    {689, PointScaleCase<SpawnBlizzard>},
    {690, PointScaleCase<SpawnBlizzardPair>},
    {694, PointScaleCase<SpawnIceSprout>},
    {706, PointScaleCase<SpawnBlizzardQuiet>},
};

} // namespace

// The rows and recipes have internal linkage, so this function is their way into the table. The
// array has static storage and outlives the call.
void AddFurtherHitCases(SpawnCaseTable& table) { table.SetRows(kFurtherHitRows); }

} // namespace effect_spawn
