// The draws of effects that keep children of their own instead of handing them to the engine:
// each sets the world transform to the identity for the child's world-space vertices and puts
// every device state it touches, the world transform too, back as it found it. Game thread only,
// inside an effect draw pass.
#pragma once

#include <vector>

class CBillboard;
class CPrimitive;

namespace efEffect {

// Lighting off, identity world, the child drawn (nothing when null); true.
bool DrawOwnedChild(CBillboard* child);
// Identity world; the parts in order, those of kind 6 darkening what lies below them (no source
// colour, the destination times the inverse source colour); true.
bool DrawDarkeningParts(const std::vector<CPrimitive*>& parts);

} // namespace efEffect
