// Ground bursts of the earth-breaking kind: eruptions (a column of light shooting up from a point
// with a flash ring, flying sparks and a second ring) alone or on a diamond-shaped grid, and
// fields of broken rock (efEffect::CCrush) rising on such a grid. The single eruption is declared
// with the other impacts the first family calls (impacts.h). Nothing here keeps what it makes.
// Game thread only.
#pragma once

// Eruptions on the grid points (5 j, 0, 5 i) x scale / 10 with |i| + |j| < rings, each of size
// 0.4 and height 0.8 x scale; the rows towards -z start further into their life, the whole grid
// `delay` seconds late.
void SpawnEruptionDiamond(const float* centre, int rings, float scale, double delay);
// A diamond of three rings with a spinning hit and its sounds.
void SpawnEruptionStrike(const float* centre, float scale);
// Rocks on a diamond of 5 points, each over an eruption, all started `delay` seconds late.
void SpawnCrushField(const float* centre, float scale, double delay);
// Rocks on a diamond of 13 points with their sounds.
void SpawnCrushFieldWide(const float* centre, float scale);
// Rocks on a diamond of 25 points with their sounds.
void SpawnCrushFieldHuge(const float* centre, float scale);

// One rock of a field: foot `sink` below the point, sized (2 sink, 4 sink, 2 sink), with its model
// "crush_break" (a failed load leaves it without one), started `delay` seconds late.
void SpawnFieldRock(const float* point, float sink, double delay);
