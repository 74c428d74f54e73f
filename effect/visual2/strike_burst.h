// Strike and bubble bursts: recipes without a class of their own. A whirl with rising sparks and
// climbing flames, a stone thrust along the facing, a smoke fountain, one rising bubble and a
// splash of bubbles. None keeps what it makes. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/tween.h"

class CBillboard;
struct EffectSpawnRequest;

// Two "circle_11" rings of the size and colour 0.08 s apart and a white "circle_04" ring twice as
// large, lying flat or (with an axis) across it.
void SpawnStrikeRings(const float* point, float size, std::uint32_t colour, const float* axis);
// Rings, a whirl (efEffect::CRotateBlow), forty rising sparks and forty climbing flames.
void SpawnRotateBlowBurst(const float* point, float scale);
// A stone ring and a stone burst thrown along the facing (sin a, 0, cos a), with rings, a spark
// swirl, a thrust hit and their sounds.
void SpawnStoneThrust(const float* point, float scale, float facing);
// Wind smoke every 0.1 s of the duration (none below 0.1 s; at most kFountainSmokeCap) and a
// fountain of twenty sparks.
void SpawnSmokeFountain(const float* point, float scale, double duration);
constexpr int kFountainSmokeCap = 10000;
// One bubble rising 4 x scale while it swings sideways; null when refused.
CBillboard* SpawnBubble(const float* point, float scale);
// Flashes, streaks, rings and twenty bubbles at the request's position, sized by its scale.
void SpawnBubbleSplash(const EffectSpawnRequest& request);

// The bubble's path: x = t / T; start + (end - start) ease(x) + (0.2 + 0.8 x) sin(3 pi x) wobble,
// with the end point in block 1 and the wobble vector in block 2.
bool TweenBubbleRise(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
