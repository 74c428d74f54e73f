// Recipes of ids 1 to 18: general hits (explosion, smoke, combo bursts, charge rings, hit sets
// and ring flashes).
#include "effect/spawn/spawn_cases.h"

#include "effect/visual2/smoke_test.h"

namespace effect_spawn {

namespace {

CEffect* smoke_burst(const EffectSpawnRequest& r)
{
    SpawnSmokeBurstDefault(r.position, r.scale);
    return nullptr;
}

CEffect* smoke_cloud(const EffectSpawnRequest& r)
{
    SpawnSmokeCloud(r.position, r.scale);
    return nullptr;
}

} // namespace

void AddGeneralHitCases(SpawnCaseTable& table)
{
    table.Set(2, smoke_burst);
    table.Set(3, smoke_cloud);
}

} // namespace effect_spawn
