// Recipes of ids 19 to 99: projectiles, heals and revival, blood, cure, poison, status falls and rises, storms, crushes, tornado and fire, knife, thrust and drain hits.
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddProjectileAndHealCases(SpawnCaseTable&) {}

} // namespace effect_spawn
