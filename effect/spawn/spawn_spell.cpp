// Recipes of ids 100 to 162: spells with a lasting controller (fire shots, ground flames, fire balls and breaths, fire bursts, blizzard, glaciation, thunder volts, the black hole, upper hits and thrusts); 110, 112 and 113 are the default.
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddSpellCases(SpawnCaseTable& table)
{
    table.Set(133, AriaCase);
}

} // namespace effect_spawn
