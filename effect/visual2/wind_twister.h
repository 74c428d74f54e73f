// The wind twister: sixty pairs of "wind_00" ribbons circling a vertical axis at heights spread
// over a column, their orbit widest at mid-height, so that the whole forms a turning spindle.
// Keeps nothing. Game thread only.
#pragma once

#include <cstdint>

class CBillboard;

// One ribbon circling the centre at the radius four times a second from the start azimuth,
// growing from z0 to z1 (texture mirrored by two random bits); false when it was refused.
bool SpawnWindRibbon(float radius, float azimuth, double lifetime, double delay, const float* centre, float z0,
                     float z1);
// A "wind_00" ring of the size lying flat at the point (random angle), that grows `growth` times
// over and spins at a random rate of 0.5 to 1 radian a second either way; `delay` seconds late.
// Null when refused.
CBillboard* SpawnSpinningWindRing(const float* point, float size, std::uint32_t colour, int kind, double lifetime,
                                  double delay, float growth = 4.0f);
// The column of height H over the point, sized by s, started `delay` seconds late, with its sounds.
void SpawnWindTwister(const float* point, float size, float height, double delay);
