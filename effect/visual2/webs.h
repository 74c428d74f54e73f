// Webs, dark spirals and stacked ground rings: recipes for status and field-magic pictures
// (no classes of their own), with the easings and the spiral tween they use. Game thread only.
#pragma once

#include "effect_engine/tween.h"

// Five webs snapping open one after another.
void SpawnSpiderWeb(const float* point, float scale);
// A double spiral of rising smoke in the plane that faces the camera, winding in from `radius`
// over `span` radians while its 800 puffs appear over `time` seconds, closed by two poison
// clouds.
void SpawnDarkSpiral(const float* point, float scale, float radius, float span, double time);
// The two poison clouds alone, with their sounds.
void SpawnDoublePoison(const float* point, float scale);
// Three rings stacked scale / 4 apart that spiral into their centres, shrink away or pulse.
void SpawnSpiralRings(const float* point, float scale);
void SpawnShrinkingRings(const float* point, float scale);
void SpawnPulsingRings(const float* point, float scale);

// Position: start + (f R sin g, 0, f R cos g), f = ease(t / life), g = f T + p (p1: R, p, T).
bool TweenSpiralIn(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// 1 until 0.2, down to 0 at 0.6; 0 until 0.65 (0.3), then up to 1 at the end; the half-size
// bounce of the pulsing rings.
float EaseHoldFade(double x);
float EaseLateRamp65(double x);
float EaseLateRamp30(double x);
float EaseSinBounce(double x);
