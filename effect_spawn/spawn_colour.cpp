// Recipes of ids 473 to 530: traps in twelve colours, coloured explosions, ice crystals and thunder balls, status clouds, ball sparkles, critical hits, skill circles, magic squares and the healing in four colours.
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/effect_sound.h"
#include "effect/visual/black_hole.h"
#include "effect/visual/crush.h"
#include "effect/visual/healing.h"
#include "effect/visual/slash.h"
#include "effect/visual/status.h"

namespace effect_spawn {

namespace {

// Critical hits: the slash and flash colours, at the request's size.
CEffect* critical_blue(const EffectSpawnRequest& r)
{
    new efEffect::CCriticalHit(r.position, 0x7864B4DCu, 0xA06464C8u, r.scale);
    PlayEffectSound(L"ef933", 100, 0.0);
    return nullptr;
}

CEffect* critical_red(const EffectSpawnRequest& r)
{
    new efEffect::CCriticalHit(r.position, 0x78C83232u, 0xA0C83232u, r.scale);
    PlayEffectSound(L"sb023", 100, 0.0);
    PlayEffectSound(L"sb024", 100, 0.0);
    return nullptr;
}

CEffect* blood_burst(const EffectSpawnRequest& r)
{
    SpawnBloodBurst(r.position, r.scale);
    return nullptr;
}

} // namespace

void AddTrapAndColourCases(SpawnCaseTable& table)
{
    table.Set(493, PointScaleCase<SpawnThunderBallAt>);
    table.Set(504, PointScaleCase<SpawnStatusCloudBlack>);
    table.Set(505, PointScaleCase<SpawnStatusCloudOlive>);
    table.Set(508, PointScaleCase<SpawnStatusCloudRainbow>);
    table.Set(512, critical_blue);
    table.Set(513, critical_red);
    table.Set(514, PointScaleCase<SpawnThunderBallAt>);
    table.Set(518, blood_burst);
    table.Set(527, PointScaleDropCase<efEffect::CHealing, SpawnHealingSpiral>);
}

} // namespace effect_spawn
