// Recipes of ids 531 to 707: further hits and skills, cut-ins, element burst rows, point cures and heals.
#include "effect/spawn/spawn_cases.h"

#include "effect/engine/effect_sound.h"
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

// Like the other recipes here, this one hands the work to a builder and returns null, so the
// caller gets no effect object to register or keep.
CEffect* wave_impact(const EffectSpawnRequest& r)
{
    SpawnWaveImpact(r.position, r.scale);
    return nullptr;
}

// Only Tilt 0 selects -0.1; every other value selects 1.4. The request's scale is not used, so
// these flashes keep one size.
template <int Tilt> CEffect* slash_flash(const EffectSpawnRequest& r)
{
    SpawnSlashFlash(r.position, Tilt == 0 ? -0.1f : 1.4f);
    return nullptr;
}

template <bool Variant> CEffect* slash_hit_small(const EffectSpawnRequest& r)
{
    SpawnSlashHitSmall(r.position, Variant, chosen::kSlashHitSmallSize * r.scale);
    return nullptr;
}

template <bool Variant> CEffect* slash_hit_large(const EffectSpawnRequest& r)
{
    SpawnSlashHitLarge(r.position, Variant, chosen::kSlashHitLargeSize * r.scale);
    return nullptr;
}

// Blue and red differ only in colour and sounds: this one adds ef060 and ef061 to the ef073 and
// ef810 that both play. The new object is not returned, so the caller must not expect a handle to
// it.
CEffect* rotate_hit_blue(const EffectSpawnRequest& r)
{
    new efEffect::CRotateHit(r.position, chosen::kRotateHitSize * r.scale, 0xC86464C8u, chosen::kRotateHitLife);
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

// Passes on the position alone, so a scale in the request has no effect here, unlike in the blue
// and red recipes.
CEffect* rotate_hit(const EffectSpawnRequest& r)
{
    SpawnRotateHit(r.position);
    return nullptr;
}

// Only the first rotation component reaches the builder; the other components and the scale are
// ignored.
CEffect* fan_thrust(const EffectSpawnRequest& r)
{
    SpawnFanThrust(r.position, r.rotation[0]);
    return nullptr;
}

CEffect* hit_spark(const EffectSpawnRequest& r)
{
    SpawnHitSpark(r.position, r.scale);
    return nullptr;
}

// The colour is a template argument because a table entry is a plain recipe that receives nothing
// but the request. It is packed alpha first: 0xC8FF4646 is alpha 200, red 255, green 70, blue 70.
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

} // namespace

// The ids set here are distinct, so the order of the lines does not matter. An id in the range
// without a line, such as 548, gets no recipe from this function.
void AddFurtherHitCases(SpawnCaseTable& table)
{
    table.Set(533, PointScaleCase<SpawnFireBurstSmall>);
    table.Set(534, PointScaleCase<SpawnFireBurstMedium>);
    table.Set(535, PointScaleCase<SpawnFireBurstLarge>);
    table.Set(545, slash_flash<0>);
    table.Set(546, slash_flash<1>);
    table.Set(547, slash_hit_small<false>);
    table.Set(550, rotate_hit_blue);
    table.Set(551, slash_hit_large<false>);
    table.Set(553, rotate_hit);
    table.Set(554, rotate_hit_red);
    table.Set(556, wave_impact);
    table.Set(558, fan_thrust);
    table.Set(559, hit_spark);
    table.Set(564, cross_shine<0xC8FF4646u>);
    table.Set(565, cross_shine<0xC8DCDC28u>);
    table.Set(566, cross_shine<0xC8648CFFu>);
    table.Set(567, cross_shine<0xC8A028FFu>);
    table.Set(568, cross_shine<0xC8C8C8C8u>);
    // Ids 610 and 624 reuse the shared arrow recipes: 610 fires the blue bolt with the level 1
    // impact.
    table.Set(610, ArrowShotCase<SpawnArrowD>);
    table.Set(624, ArrowShotCCase);
    table.Set(636, slash_hit_small<true>);
    table.Set(637, slash_hit_large<true>);
    table.Set(640, down_hit_rings);
    table.Set(596, PointScaleCase<SpawnCrossShrink>);
    table.Set(686, PointScaleCase<SpawnFrostVortex>);
    table.Set(689, PointScaleCase<SpawnBlizzard>);
    table.Set(690, PointScaleCase<SpawnBlizzardPair>);
    table.Set(694, PointScaleCase<SpawnIceSprout>);
    table.Set(706, PointScaleCase<SpawnBlizzardQuiet>);
}

} // namespace effect_spawn
