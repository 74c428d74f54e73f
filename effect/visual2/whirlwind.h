// Columns at a point: the whirlwind (a white wind column wound round by a climbing spiral of
// sparkles, with cure sparkles at its foot and halfway up), the fire spiral (two arms of fire
// closing in on a large fire, then a burst of wind, glowing tubes and gatherings; a speed divides
// every delay) and the fire spiral with three rings of fires opening outward. Nothing here keeps
// what it makes. Game thread only.
#pragma once

void SpawnWhirlwind(const float* point, float scale);
void SpawnFireSpiral(const float* point, float scale, double speed);
void SpawnFireSpiralRings(const float* point, float scale);
