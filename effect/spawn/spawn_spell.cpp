// Recipes of ids 100 to 162: spells with a lasting controller (fire shots, ground flames, fire balls and breaths, fire bursts, blizzard, glaciation, thunder volts, the black hole, upper hits and thrusts); 110, 112 and 113 are the default.
#include "effect/spawn/spawn_cases.h"

#include "effect/visual/slash.h"
#include "effect/visual/upper_hit.h"
#include "effect/visual2/smoke_test.h"

namespace effect_spawn {

namespace {

CEffect* ice_chip_thrust(const EffectSpawnRequest& r) { return SpawnIceChipThrust(r); }

CEffect* flare_fan(const EffectSpawnRequest& r)
{
    SpawnFlareFan(r);
    return nullptr;
}

} // namespace

void AddSpellCases(SpawnCaseTable& table)
{
    table.Set(133, AriaCase);
    table.Set(142, ice_chip_thrust);
    // Id 143's smoke burst names only its colour: the rest as id 2's, in the same colour.
    table.Set(143, PointScaleCase<SpawnSmokeBurstDefault>);
    table.Set(145, flare_fan);
}

} // namespace effect_spawn
