// Elemental ground effects: clusters and towers of ice crystals, lightning grids, and the fire
// vortex with its blue burst; and two tween callbacks, the rising spiral and the quadratic Bezier.
// Nothing here keeps what it makes. Game thread only.
#pragma once

#include "effect_engine/tween.h"

// Nine crystals of size a around the point `spread` apart (tilted by `tilt`, turned by `turn`
// about the vertical), with smoke of amount m (none when m <= 0), flashes, glows and cross
// circles, all `delay` seconds late. Returns 0.8, the time the crystals take.
double SpawnIceCrystals(const float* point, float size, float smoke, float turn, float tilt, float spread,
                        double delay);
// Five clusters stacked four units apart, each 0.1 s after the one below, with smoke.
void SpawnIceTower(const float* point, float size, double delay);

// Lightning from 40 units above onto an n x n grid (or the diamond inside it) `spacing` apart,
// with rings and balls of lightning; n is held to 0..kThunderGridMaxRings.
void SpawnThunderGrid(const float* centre, int rings, float scale, int variant, bool diamond, float ballFactor,
                      float spacing, bool centreBallOnly, double delay);
constexpr int kThunderGridMaxRings = 6;
// The grid (variant 1, balls 0.5, spacing 5, every point) with one of two sets of sounds.
void SpawnThunderGridA(const float* centre, int rings, float scale, bool diamond);
void SpawnThunderGridB(const float* centre, int rings, float scale, bool diamond);
// The grid's n from a request float: 0 when not finite or negative, at most the table's end.
int ThunderGridRings(float value);

// Shrinking flame tubes, three arms of smoke spiralling up, then a burning patch and a fire storm.
void SpawnFireVortex(const float* point, float scale);
// The burning patch and fire storm alone, in blue.
void SpawnBlueFireBurst(const float* point);

// f = ease(t / T)^2, g = 3 pi f + p1.x: start + (sin g p1.y, f p1.z, cos g p1.y).
bool TweenSpiral(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// e = ease(t / T): start + 2e (C - start) + e^2 (E - 2C + start), C block 1, E block 2.
bool TweenVec3Bezier(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
