// Wind vortices and talisman seals. A vortex is rounds of three "wind_00" swirls at a point: a
// swirl that swells and twists in its first fifth and then holds, a faint copy spreading behind it
// and an optional white flash; the flat form lies on the ground. A talisman seal spins in, shrinks
// and then flashes in place with a cross glint or drops and tips over. Nothing here keeps what it
// makes or draws at random. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/tween.h"

// Rounds of the colour 0.05 s apart (none for n <= 0), with a flash of f times the swirl when f > 0.
void SpawnWindVortex(const float* point, std::uint32_t colour, float size, int rounds, float flash);
// Three rounds lying flat, in the fixed orange colours.
void SpawnWindVortexFlat(const float* point, float size, float flash);
// One seal of a variant's colour `delay` seconds late; returns delay + 0.7, when its second stage
// (the flash or the drop) starts.
double SpawnTalismanSeal(const float* point, std::int32_t variant, float size, bool flash, double delay);
// The colour of a seal variant 1 to 7 (white for any other).
std::uint32_t TalismanColour(std::int32_t variant);

// Size: to p1 under ease(t / tm) with tm = p2.x T, then from p1 to (p2.y, p2.y) over the rest.
bool TweenVec2TwoStage(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// Scalar: to p1.x under ease(min(t, tb) / tb) with tb = p2.x T, then held.
bool TweenScalarEarly(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
