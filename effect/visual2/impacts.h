// Impact recipes of the second visual-effect family that the first family's classes call: the
// spark-ball impact, the maple-leaf burst and the ball-ring eruption (the spark swirl: thrust.h).
// None keeps anything it makes. Game thread only.
#pragma once

#include <cstdint>

// FLT_MAX for the streak angle (or the mirror) means none.
constexpr float kSparkBallNoAngle = 3.4028235e38f;

// The spark-ball impact at the point: extra sounds, scale, streak angle (degrees) and mirror,
// streak length, extra amount (a secondary effect when above 0), rings, colour variant (3: the
// second set) and a delay in seconds.
void SpawnSparkBallBurst(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                         float streakLength, float extraAmount, bool rings, int variant, double delay);
// A burst of maple leaves with a hit burst and a ring flash.
void SpawnMapleBurst(const float* point, float size);
// One eruption: a flash, a flat ring, thrown balls and a second ring, every piece started at
// startTime (negative: delayed).
void SpawnEruption(const float* point, bool depthTest, float size, float height, bool red, double lifetime,
                   double startTime);
