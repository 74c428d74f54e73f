// Recipes of ids 531 to 707: further hits and skills, cut-ins, element burst rows, point cures and heals.
#include "effect/spawn/spawn_cases.h"

#include "effect/visual/arrow.h"
#include "effect/visual/rotate_hit.h"

namespace effect_spawn {

namespace {

CEffect* wave_impact(const EffectSpawnRequest& r)
{
    SpawnWaveImpact(r.position, r.scale);
    return nullptr;
}

} // namespace

void AddFurtherHitCases(SpawnCaseTable& table)
{
    table.Set(556, wave_impact);
    table.Set(610, ArrowShotCase<SpawnArrowD>);
}

} // namespace effect_spawn
