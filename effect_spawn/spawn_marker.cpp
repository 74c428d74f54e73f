// Recipes of ids 708 to 737: pop-ups, field markers and lasting effects, and further builders.
#include "effect_spawn/spawn_cases.h"

#include "effect/visual/markers.h"

namespace effect_spawn {

namespace {

CEffect* twinkle(const EffectSpawnRequest& r) { return CreateTwinkle(r.position, r.scale); }

CEffect* circle_trap(const EffectSpawnRequest& r) { return new efEffect::CCircleTrap(r.position, r.scale); }

// The barrier the spawner builds in place, with its 60 sparks started 0.3 s of their life apart;
// its caller registers it.
CEffect* magic_barrier(const EffectSpawnRequest& r)
{
    auto* barrier = new efEffect::CMagicBarrier(r.position, r.scale, 0xC8C85032u, 255, 5, 0);
    for (int i = 0; i < 60; ++i)
        SpawnBarrierSpark(*barrier, 0.3 * i);
    return barrier;
}

// The encounter marker the spawner builds in place; its caller registers it.
CEffect* encount(const EffectSpawnRequest& r) { return new efEffect::CEncount(r.position, r.scale, 255, 0); }

} // namespace

void AddPopupAndMarkerCases(SpawnCaseTable& table)
{
    table.Set(717, twinkle);
    table.Set(718, circle_trap);
    table.Set(719, magic_barrier);
    table.Set(720, encount);
}

} // namespace effect_spawn
