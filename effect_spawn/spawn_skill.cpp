// Recipes of ids 163 to 472: skill hits (circle strikes, spark balls, sword and knife skills, arrows, drains, magic rings, element-coloured hits, heals and cures, status effects, traps, crushes, ground fires and the large skills).
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_sound.h"
#include "effect/visual/arrow.h"
#include "effect/visual/builders.h"
#include "effect/visual/combo.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/heal.h"
#include "effect/visual/slash.h"
#include "effect/visual/wind.h"

#include <algorithm>
#include <cmath>

namespace effect_spawn {

namespace {

// The simple heal the spawner builds in place: its caller registers it.
CEffect* simple_heal(const EffectSpawnRequest& r)
{
    return new efEffect::CSimpleHeal(r.position, r.scale, 0x005050F0u, 200, 2, 0);
}

CEffect* cross_shine_white(const EffectSpawnRequest& r)
{
    SpawnCrossShine(r.position, 0xC8FFFFFFu, chosen::kCrossShineSize * r.scale);
    return nullptr;
}

// Two combo bursts' colours by id; the spawner's own sound.
template <std::uint32_t Colour1, std::uint32_t Colour2> CEffect* combo(const EffectSpawnRequest& r)
{
    new efEffect::CCombo(r.position, r.scale, Colour1, Colour2, chosen::kComboSound, chosen::kComboPieceGroup);
    PlayEffectSound(L"ef109", 100, 0.0);
    return nullptr;
}

// A heal: the plain helix in a colour.
template <std::uint32_t Colour> CEffect* heal(const EffectSpawnRequest& r)
{
    new efEffect::CHeal(r.position, Colour, 0, false, 1.0f, r.scale);
    return nullptr;
}

// A cross heal whose flashes param1 counts; returns it.
template <std::uint32_t Colour> CEffect* cross_heal(const EffectSpawnRequest& r)
{
    const float n = r.param1;
    const int flashes = std::isfinite(n) && n > 0.0f ? static_cast<int>(std::min(n, 1000.0f)) : 0;
    return new efEffect::CHeal(r.position, Colour, flashes, true, 1.0f, r.scale);
}

CEffect* concentrate_ring(const EffectSpawnRequest& r)
{
    SpawnConcentrateRing(r.position, r.variant);
    return nullptr;
}

CEffect* blood_blot(const EffectSpawnRequest& r)
{
    SpawnBloodBlot(r.position, r.scale);
    return nullptr;
}

// Ids 170 and 173 to 175: a hit preset turned by param1.
template <void (*Preset)(const float*, float, float)> CEffect* hit_preset(const EffectSpawnRequest& r)
{
    Preset(r.position, r.scale, r.param1);
    return nullptr;
}

CEffect* hit_preset_orange_streaks(const EffectSpawnRequest& r)
{
    SpawnHitPresetOrangeStreaks(r.position, r.scale, r.param1, 0.0);
    return nullptr;
}

const SpawnRow kSkillHitRows[] = {
    {164, PointScaleCase<SpawnScatterRing>},
    {165, PointScaleCase<SpawnScatterHit>},
    {166, PointScaleCase<SpawnShineHitBurst>},
    {167, PointScaleCase<SpawnBurstHit>},
    {170, hit_preset<SpawnHitPresetOrange>},
    {171, hit_preset_orange_streaks},
    {173, hit_preset<SpawnHitPresetPink>},
    {174, hit_preset<SpawnHitPresetBlueSmall>},
    {175, hit_preset<SpawnHitPresetBlue>},
    {177, PointScaleCase<SpawnBloodSpray>},
    {178, PointScaleCase<SpawnBloodSplash>},
    {181, cross_shine_white},
    {182, combo<0x64C86432u, 0x78C83232u>},
    {183, combo<0x646464C8u, 0x783232C8u>},
    {229, ArrowShotCase<SpawnArrowA>},
    {230, ArrowShotCase<SpawnArrowB>},
    {231, ArrowShotCCase},
    {249, ArrowShotCase<SpawnArrowB>},
    {269, ArrowShotCase<SpawnArrowA>},
    {270, ArrowShotCase<SpawnArrowB>},
    {271, ArrowShotCCase},
    {275, ArrowShotCase<SpawnArrowD>},
    {285, simple_heal},
    {328, ArrowShotCase<SpawnArrowA>},
    {329, ArrowShotCase<SpawnArrowB>},
    {322, heal<0xC828C828u>},
    {323, heal<0xC85014F0u>},
    {330, ArrowShotCCase},
    {335, combo<0x646464C8u, 0x786464C8u>},
    {336, AriaCase},
    {337, PointScaleCase<SpawnFireBurstSmall>},
    {338, PointScaleCase<SpawnFireBurstMedium>},
    {339, PointScaleCase<SpawnFireBurstLarge>},
    {343, PointScaleDropCase<efEffect::CWindSonic, SpawnWindSonic>},
    {344, PointScaleDropCase<efEffect::CWindSonic, SpawnWindSonicTrail>},
    {352, cross_heal<0xC85050F0u>},
    {353, cross_heal<0xC89664F0u>},
    {383, ArrowShotCCase},
    {411, concentrate_ring},
    {412, concentrate_ring},
    {471, blood_blot},
};

} // namespace

void AddSkillHitCases(SpawnCaseTable& table) { table.SetRows(kSkillHitRows); }

} // namespace effect_spawn
