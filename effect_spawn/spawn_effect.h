// The spawner by effect id: the battle presentation, the actor auras and the puppets name a
// visual effect by a number 1..737, and SpawnEffectById builds that effect's fixed recipe (its
// classes, builders, colours, sizes, delays and sounds) at the request's point and scale.
//
// Callers set g_effectMask2Spawn around each call as their effect should update (and restore
// it). Most ids return null: what they made belongs to the effect engine. The ids with one
// lasting effect return it to the caller, who steers it through the CEffect setters and ends it;
// it may come back unregistered, for the caller to register. An id without a recipe of its own
// (0, negative, above 737, and the three default ids) shows the endless test smoke at the point
// and returns null; each such id is logged once.
//
// The spawner keeps nothing between calls. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/effect.h"
#include "effect_engine/spawn_request.h"

constexpr int kEffectIdCount = 737;

CEffect* SpawnEffectById(const EffectSpawnRequest& request);
// The request of the two entry points: the id at the position and scale, travelling to the
// target when given (else to the origin), everything else 0.
EffectSpawnRequest ScaledSpawnRequest(std::int32_t id, const float* position, float scale, const float* target);
// SpawnEffectById of that request.
CEffect* SpawnEffectByIdScaled(std::int32_t id, const float* position, float scale, const float* target);
// The same at scale 1 without a target.
CEffect* SpawnEffectByIdUnscaled(std::int32_t id, const float* position);

// True when the id has a recipe of its own or is one of the default ids (110, 112, 113).
bool IsEffectIdWired(std::int32_t id);
// Forgets which ids were logged (tests).
void ResetEffectSpawnLog();
