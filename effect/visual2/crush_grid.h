// The crush grid: around a point a fire storm and a glaciation start, broken-rock pillars rise at
// the centre and on the outer edge of a diamond-shaped grid, lightning strikes a middle ring of
// grid points and wind swirls turn over the whole area. Independent of any scale. Keeps nothing.
// Game thread only.
#pragma once

// The grid has 25 points 5 units apart (|i| + |j| <= 3): rocks at the centre and on the 12 edge
// points, bolts, rings and balls of lightning on the 8 points of the second ring, 0.3 s late.
void SpawnCrushGrid(const float* point);
