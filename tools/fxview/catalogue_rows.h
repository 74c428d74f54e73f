// The catalogue's rows by family (catalogue_*.cpp). Private to the viewer's catalogue.
#pragma once

#include <vector>

#include "effect/engine/effect.h"
#include "tools/fxview/catalogue.h"

namespace fxview {

// The spawner's request of a row that has no id.
inline EffectSpawnRequest RowRequest(const FxRequest& r) { return SpawnRequestOf(r, 0); }
// Registers an effect a builder hands back for its receiver to register.
inline void TakeEffect(CEffect* effect)
{
    if (effect)
        effect->Register(1);
}

// The engine's meshes, bolts, beams, camera-free lights and fades.
void AddEngineRows(std::vector<FxEntry>& rows);
// The shared builders and the emitting classes of the first visual family.
void AddBuilderRows(std::vector<FxEntry>& rows);
// The status, wind, fire and ice classes of the first visual family (catalogue_visual.cpp).
void AddStatusWindFireRows(std::vector<FxEntry>& rows);
// The ice, lightning, railgun and fire storm classes (catalogue_visual2.cpp).
void AddIceThunderStormRows(std::vector<FxEntry>& rows);
// The arrows, bolt volleys, rotating hits and directed impacts (catalogue_hits.cpp).
void AddArrowAndHitRows(std::vector<FxEntry>& rows);

} // namespace fxview
