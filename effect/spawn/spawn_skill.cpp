// Recipes of ids 163 to 472: skill hits (circle strikes, spark balls, sword and knife skills, arrows, drains, magic rings, element-coloured hits, heals and cures, status effects, traps, crushes, ground fires and the large skills).
#include "effect/spawn/spawn_cases.h"

#include "effect/visual/arrow.h"
#include "effect/visual/heal.h"

namespace effect_spawn {

namespace {

// The simple heal the spawner builds in place: its caller registers it.
CEffect* simple_heal(const EffectSpawnRequest& r)
{
    return new efEffect::CSimpleHeal(r.position, r.scale, 0x005050F0u, 200, 2, 0);
}

} // namespace

void AddSkillHitCases(SpawnCaseTable& table)
{
    table.Set(229, ArrowShotCase<SpawnArrowA>);
    table.Set(230, ArrowShotCase<SpawnArrowB>);
    table.Set(231, ArrowShotCCase);
    table.Set(249, ArrowShotCase<SpawnArrowB>);
    table.Set(269, ArrowShotCase<SpawnArrowA>);
    table.Set(270, ArrowShotCase<SpawnArrowB>);
    table.Set(271, ArrowShotCCase);
    table.Set(275, ArrowShotCase<SpawnArrowD>);
    table.Set(285, simple_heal);
    table.Set(328, ArrowShotCase<SpawnArrowA>);
    table.Set(329, ArrowShotCase<SpawnArrowB>);
    table.Set(330, ArrowShotCCase);
    table.Set(336, AriaCase);
    table.Set(383, ArrowShotCCase);
}

} // namespace effect_spawn
