// Smoke at a point: the standing test smoke (also what an effect id without a recipe shows), a
// short two-puff burst and a smoke column started part-way into its life.
//
// The test smoke never ends by itself: it throws clusters of three "smoke_00" puffs out of its
// point every 0.06 s until the engine deletes it (at the latest when the scene releases all
// effects). Its owner may move, resize, recolour and dim it through the setters; alpha 0 stops
// the emission without ending it. Game thread only.
#pragma once

#include "effect_engine/resources.h"
#include "effect/visual2/point_effect.h"

namespace efEffect {

class CSmokeTest : public CPointEffect {
public:
    CSmokeTest(const float (&position)[3], float scale);
    bool Update(double dt) override;

    EffectResources m_resources;  // holds "smoke_00" loaded for the puffs that use it by name
    double m_rate = 1.0;
};

} // namespace efEffect

// The test smoke at a point (registered; the engine owns it).
void SpawnSmokeTest(const float* position, float scale);
// Two "smoke" puffs: the shared smoke burst with colour 0xA0F0F0F0, no drift, starting at once.
void SpawnSmokeBurstDefault(const float* position, float scale);
// A smoke column raised by a quarter of the scale, 0.4 s into its life.
void SpawnSmokeCloud(const float* position, float scale);
