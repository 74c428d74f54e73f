// Small builders that only the spawner's recipes call. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/spawn_request.h"
#include "effect/visual/lightning_volt.h"

// A flash at the request's point, four rounds of two lightning runs in random directions 0.05 s
// apart, and a horizontal volt along the yaw, param1 units long (40 when param1 is not above 0
// or not finite), which it returns: registered when the flag is set, else left to the caller.
efEffect::CLightningVolt* SpawnThunderRun(const EffectSpawnRequest& request, std::uint8_t flag);

// A lightning strike along the angle (a request of its own: scale 0.3 s, param1 2 s, registered)
// and a blue thrust along the same level direction.
void SpawnThunderThrust(const float* position, float scale, float angle);
