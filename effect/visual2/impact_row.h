// Elemental impact rows: an impact of one of six kinds (fire, a tube burst, wind, thunder,
// crushing rocks, ice) at a point and, for the stronger grades, a row of further impacts to both
// sides along the x axis, each farther one smaller and later, with the grade's sounds. Nothing
// here keeps what it makes. Game thread only.
#pragma once

// Kinds 1 to 7 (5 and any other make nothing), grades 1 to 3.
void SpawnImpactRow(const float* point, int kind, float size, int grade);

// The impacts, each at the point with a size and `delay` seconds late.
void SpawnImpactFire(const float* point, float size, double delay);
void SpawnImpactBurst(const float* point, float size, double delay);
void SpawnImpactWind(const float* point, float size, double delay);
void SpawnImpactThunder(const float* point, float size, double delay);
void SpawnImpactCrush(const float* point, float size, double delay);
void SpawnImpactIce(const float* point, float size, double delay);
