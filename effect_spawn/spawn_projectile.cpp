// Recipes of ids 19 to 99: projectiles, heals and revival, blood, cure, poison, status falls and rises, storms, crushes, tornado and fire, knife, thrust and drain hits.
#include "effect_spawn/spawn_cases.h"

#include "effect_engine/spawn_request.h"
#include "effect/visual/arrow.h"
#include "effect/visual/combo.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual/slash.h"
#include "effect/visual/wind.h"

namespace effect_spawn {

CEffect* ArrowShotCCase(const EffectSpawnRequest& r)
{
    SpawnArrowC(r.position, r.target, r.param2, r.scale, static_cast<double>(r.param1), chosen::kArrowSparkImpact);
    return nullptr;
}

CEffect* AriaCase(const EffectSpawnRequest& r) { return CreateAriaFromRequest(r); }

namespace {

CEffect* blood_burst_third(const EffectSpawnRequest& r)
{
    SpawnBloodBurst(r.position, r.scale / 3.0f);
    return nullptr;
}


} // namespace

void AddProjectileAndHealCases(SpawnCaseTable& table)
{
    table.Set(26, blood_burst_third);
    table.Set(46, PointScaleCase<SpawnFireBurstMedium>);
    table.Set(57, PointScaleDropCase<efEffect::CWindSonic, SpawnWindSonic>);
    table.Set(58, PointScaleDropCase<efEffect::CWindSonic, SpawnWindSonicTrail>);
    table.Set(78, ArrowShotCase<SpawnArrowA>);
    table.Set(79, ArrowShotCase<SpawnArrowB>);
    table.Set(80, ArrowShotCCase);
}

} // namespace effect_spawn
