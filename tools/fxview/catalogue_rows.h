// The catalogue's rows by family (catalogue_*.cpp). Private to the viewer's catalogue.
#pragma once

#include <vector>

#include "tools/fxview/catalogue.h"

namespace fxview {

// The engine's meshes, bolts, beams, camera-free lights and fades.
void AddEngineRows(std::vector<FxEntry>& rows);
// The shared builders and the emitting classes of the first visual family.
void AddBuilderRows(std::vector<FxEntry>& rows);
// The status, wind, fire and ice classes of the first visual family (catalogue_visual.cpp).
void AddStatusWindFireRows(std::vector<FxEntry>& rows);
// The ice, lightning, railgun and fire storm classes (catalogue_visual2.cpp).
void AddIceThunderStormRows(std::vector<FxEntry>& rows);

} // namespace fxview
