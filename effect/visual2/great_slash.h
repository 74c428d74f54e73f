// Heavy sword strikes and shock waves: the great slash (single or doubled, its blades lying across
// or standing up) and its two fixed forms, burst waves, and the slash over a square of eruptions.
// Nothing here keeps what it makes. Game thread only.
#pragma once

// Ring flashes, a concentration flare, sparkles, rings, a cloud of sparks and three blade streaks
// 0.04 s apart at the angle -0.1 (each twice when doubled).
void SpawnGreatSlash(const float* point, bool doubled, float size, bool vertical);
// The single lying slash; scale 0 means 7.
void SpawnGreatSlashSingle(const float* point, float scale);
// Rings, a white flare and two bursts of hit streaks before the doubled slash (standing when
// `vertical`); scale 0 means 7.
void SpawnGreatSlashDouble(const float* point, float scale, bool vertical = false);
// One shock wave `delay` seconds late: ring pairs, two flares and sixteen streaks bursting out in
// the vertical x-y plane.
void SpawnBurstWave(const float* point, float size, double delay);
// Eight waves 0.1 s apart, with the extra sound when asked.
void SpawnBurstWaves(const float* point, bool extraSound, float size);
// A knife ring slash, nine eruptions on a 3 x 3 square 0.2 s later, a spinning hit and sounds.
void SpawnSlashEruptionSquare(const float* point, float scale);
