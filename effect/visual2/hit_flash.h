// The impacts of ordinary attacks and the combo aura: fixed combinations of the shared hit
// builders in a blue, orange or red scheme. The angle turns the hit flash only. Nothing is kept.
// Game thread only.
#pragma once

#include <cstdint>

// A combo burst in the colours of the type (1..7; others grey) that runs in the actor's update
// class.
void SpawnComboAura(const float* position, int type, float scale);
void SpawnBlueHitFlash(const float* position, float scale, float angle);
void SpawnBlueHitRings(const float* position, float scale, float angle);
void SpawnOrangeHitFlash(const float* position, float scale, float angle);
void SpawnOrangeHitRings(const float* position, float scale, float angle);
void SpawnSpearHitFlash(const float* position, float scale);
