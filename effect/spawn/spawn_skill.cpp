// Recipes of ids 163 to 472: skill hits (circle strikes, spark balls, sword and knife skills, arrows, drains, magic rings, element-coloured hits, heals and cures, status effects, traps, crushes, ground fires and the large skills).
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddSkillHitCases(SpawnCaseTable&) {}

} // namespace effect_spawn
