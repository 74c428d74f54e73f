// Recipes of ids 531 to 707: further hits and skills, cut-ins, element burst rows, point cures and heals.
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddFurtherHitCases(SpawnCaseTable&) {}

} // namespace effect_spawn
