// What the last curse and the world end share: motes streaming into the point, two core glows
// and rising ribbons, all kind-2 billboards in one colour without depth test. Private to
// effect/visual2. Game thread only.
#pragma once

#include <cstdint>

namespace efEffect {

// One "ball_02" mote of size (1.8 + 1.8 u) k falling in from (10 + 5 u) k away, alpha 200.
void SpawnCurseMote(const float* point, float size, std::uint32_t rgb);
// Two "ball_03" glows growing to 5 k and 10 k over 4.2 s, full alpha.
void SpawnCurseCore(const float* point, float size, std::uint32_t rgb);
// The ribbon of number j: from 2 k below the point, growing upward to (1.25 S, 5 S) with
// S = (0.9 + 0.2 u) reach while it turns half a way (odd j one way, even j the other), alpha 200.
void SpawnCurseRibbon(const float* point, float size, float reach, int j, std::uint32_t rgb);

} // namespace efEffect
