// The impact of a charged blow: streaks of "spark_ball" quads shooting across the hit point at a
// screen angle, a pair of flashing tubes, two flashes, a burst of hit particles, optionally rings
// on the ground and a secondary effect (a smoke spiral, ice shards or a crown of bolts), and up to
// three groups of sounds. The smoke, ice and burst recipes share one sequence (the burst one is
// declared in impacts.h); nothing they make stays with the caller. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/impacts.h"

// The smoke recipe (colour choice: the second, blue set) and its three presets.
void SpawnSparkBallSmoke(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                         float streakLength, float extraAmount, bool rings, bool colourChoice);
void SpawnSparkBallSmokeSmall(const float* point, float scale, float streakAngle, float mirror);
void SpawnSparkBallSmokeMedium(const float* point, float scale, float streakAngle, float mirror);
void SpawnSparkBallSmokeLarge(const float* point, float scale, float streakAngle, float mirror);
// The ice recipe: blue colours, the ice shards as its secondary effect.
void SpawnSparkBallIce(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                       float streakLength, float extraAmount, bool rings);
// The burst without streaks, with scatter, ring flashes and hit streaks twice.
void SpawnSparkBallBlast(const float* point, float scale);

// 160 puffs on four arms in the camera plane, unwinding over half a second from the delay on.
void SpawnSmokeSpiral(const float* point, std::uint32_t colour, float scale, float angle, float radius,
                      double delay);
// Twelve ice shards flying out in the vertical x-y plane.
void SpawnIceShards(const float* point, float scale, double delay);
// Thirty bolts out of the point, starting max(0, delay - lead) seconds later plus their own
// random delay.
void SpawnSparkLightning(const float* point, float scale, double delay, double lead);

// The streak angle in degrees as the streaks use it: a negative angle gets 360 added, then a
// negative mirror makes it 360 - angle.
float SparkStreakDegrees(float angle, float mirror);
