// Recipes of ids 708 to 737: pop-ups, field markers and lasting effects, and further builders.
#include "effect/spawn/spawn_cases.h"

namespace effect_spawn {

void AddPopupAndMarkerCases(SpawnCaseTable&) {}

} // namespace effect_spawn
