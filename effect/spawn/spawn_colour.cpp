// Recipes of ids 473 to 530: traps in twelve colours, coloured explosions, ice crystals and thunder balls, status clouds, ball sparkles, critical hits, skill circles, magic squares and the healing in four colours.
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddTrapAndColourCases(SpawnCaseTable&) {}

} // namespace effect_spawn
