// Double-precision draws and random directions of effects, from the one program-wide xorshift128
// state (foundation/platform/random.h) that floors, actors and effects share: every draw moves
// the same state on, so the effects seen in a battle depend on everything else that draws.
//
// Game thread only; no lock.
#pragma once

#include "foundation/platform/random.h"

struct UniformRealDouble {
    double min, max;
};

// Two steps o1, o2: min + (max - min) x (o1 + o2 x 2^32) / 2^64.
double uniform_real_double(const UniformRealDouble& range);
// A double in [0, 1) (two steps), drawn at 53-bit x87 precision on the 32-bit build.
double Random01();
// A double between a and b in either order (two steps); a == b gives a without a draw.
double RandomRange(double a, double b);
// A direction from an elevation and then an azimuth, each 2 pi x a draw of g_effectTurnRange
// (two steps). Elevation over the whole circle crowds directions towards the poles.
float* RandomDirection(float out[3]);

// The two ranges effects draw floats from: [0, 1] for lengths, sizes and choices, and
// [0, 0.99999994] (the largest float below 1) for fractions of a turn.
extern const float_range_t g_effectUnitRange;
extern const float_range_t g_effectTurnRange;
