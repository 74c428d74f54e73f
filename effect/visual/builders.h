// The shared one-call builders of visual effects: each makes one billboard, primitive, sprite or
// model effect (or a small fixed group of them), gives it its texture and tweens, hands it to its
// manager and forgets it. The spawner by id, the effect classes and the field actors call them.
//
// Conventions: positions are three floats (y up); sizes are half extents in world units; colours
// 32-bit ARGB; lifetimes, delays and start times seconds (a start time below 0 is a delay);
// angles radians. Random draws come from the program-wide state in the order each builder
// takes them; a child whose registration is refused is skipped with the draws that would follow
// it. Nothing a builder makes belongs to its caller: results are for reading or for setting a
// start time at once.
//
// Game thread only.
#pragma once

#include <cstdint>

class CBillboard;
class CPrimitive;
class CEffectModel;
struct EffectSpawnRequest;

// Billboards and primitives that grow and fade.
CBillboard* SpawnBillboard(const wchar_t* texture, const float* position, double lifetime, float size,
                           std::uint32_t colour, int kind);
CBillboard* SpawnBillboardQuickGrow(const wchar_t* texture, const float* position, double lifetime, float size,
                                    std::uint32_t colour, int kind);
CPrimitive* SpawnPrimitive(const wchar_t* texture, const float* position, double lifetime, float size,
                           std::uint32_t colour, const float* axis);
CPrimitive* SpawnPrimitiveQuickGrow(const wchar_t* texture, const float* position, double lifetime, float size,
                                    std::uint32_t colour, int kind);

// Flat expanding rings of "effect06": facing the camera without depth test, or (Ex) lying in the
// horizontal plane with it.
CEffectModel* SpawnTubeEffect(const float* position, std::uint32_t innerColour, float size, std::uint32_t outerColour,
                              std::uint32_t reserved, float vRepeat, double lifetime);
CEffectModel* SpawnTubeEffectEx(const float* position, std::uint32_t innerColour, float size,
                                std::uint32_t outerColour, std::uint32_t reserved, float vRepeat, double lifetime);

CPrimitive* SpawnBallStreak(const float* position, std::uint32_t colour, float length, float width,
                            const float* direction, float distance, double lifetime);
CBillboard* SpawnSparkRay(const float* position, std::uint32_t colour, double lifetime, float length, float width,
                          float angle, float endPivot);

// Smoke and wind.
CBillboard* SpawnSmokePuff(const float* position, std::uint32_t colour, float size, const float* velocity);
bool SpawnSmokeBurst(const float* position, std::uint32_t colour, float size, const float* velocity,
                     double startTime);
CBillboard* SpawnSmokeSpark(const float* position, const float* extraVelocity, double lifetime, std::uint32_t colour,
                            float size);
bool SpawnSmokeTriple(const float* position, std::uint32_t colour, float size, const float* extraVelocity,
                      std::uint32_t reserved, double startTime, double timeScale);
CPrimitive* SpawnWindSmoke(const float* position, std::uint32_t colour, double lifetime, float startSize,
                           float endSize, int kind);
bool SpawnOrbitWind(const float* position, std::uint32_t colour, float startSize, float endSize, float radius,
                    float startAngle, int kind, double lifetime);
CBillboard* SpawnWindPuff(const float* position, std::uint32_t colour, int kind, double lifetime, float startSize,
                          float endSize);

// Flashes and sprites.
void SpawnCrossCircle(const float* position, std::uint32_t colour, double lifetime, float size, float angle,
                      std::uint32_t reserved, double startDelay);
bool SpawnExplosionSprite(const float* position, bool depthTest, double lifetime, float size, double startTime);
CBillboard* SpawnBallParticles(const float* position, float radius, float size);

// Hit flashes, sparks, streaks, rings, blood and slashes.
std::uint32_t SparkleColorByType(int type);
std::uint32_t ShineColorByType(int type);
std::uint32_t ShineEndColorByType(int type);
// (t / 0.3)^(1/4) over the first 30 % of the life, then 1.
float EaseQuickRise30(double t);

void SpawnShineFlash(const float* position, std::uint32_t colour, float size, std::uint32_t endColour,
                     double lifetime, double startDelay);
void SpawnBallSparkle(const float* position, std::uint32_t colour, float size, std::uint32_t reserved,
                      double startDelay);
void SpawnColorSparkle(const float* position, std::uint32_t sparkColour, float size, std::uint32_t shineColour,
                       std::uint32_t shineEndColour);
void SpawnTypedSparkle(const EffectSpawnRequest& request);
void SpawnHitBillboards(const float* position, std::uint32_t colour, float size, int count, float lengthFactor,
                        double lifetime, double startDelay);
void SpawnHitStreaks(const float* position, std::uint32_t colour, float size, int count, float lengthFactor,
                     double lifetime, double startDelay);
void SpawnBallScatter(const float* position, std::uint32_t colour, float size);
void SpawnHitBurst(const float* position, std::uint32_t colour, float length, float size, std::uint32_t reserved,
                   double lifetime, double startDelay);
void SpawnBallBurst(const float* position, std::uint32_t colour, float length, float size, int count,
                    double lifetime, double startDelay);
void SpawnRingFlash(const float* position, std::uint32_t colour, float size, int rings, float shine,
                    double startDelay);
void SpawnDoubleRing(const float* position, std::uint32_t colour, float size, double startDelay);
void SpawnScatterHit(const float* position, float size);
void SpawnScatterRing(const float* position, float size);
void SpawnBurstHit(const float* position, float size);
void SpawnShineHitBurst(const float* position, float size);
void SpawnHitFlashSet(const float* position, std::uint32_t colour1, float size, float angle, std::uint32_t colour2,
                      float scale, bool withStreaks, double startDelay);
void SpawnHitPresetOrange(const float* position, float size, float angle);
void SpawnHitPresetOrangeStreaks(const float* position, float size, float angle, double startDelay);
void SpawnHitPresetPink(const float* position, float size, float angle);
void SpawnHitPresetBlueSmall(const float* position, float size, float angle);
void SpawnHitPresetBlue(const float* position, float size, float angle);
void SpawnBallHitFlash(const float* position, std::uint32_t colour, float size, double startDelay);
void SpawnBloodSpray(const float* position, float size);
void SpawnBloodSplash(const float* position, float size);
void SpawnSlashLines(const float* position, float size, float angle, float lengthFactor, double lifetime);
void SpawnCrossSlash(const float* position, float size, float angle);
void SpawnAngledHitFlash(const EffectSpawnRequest& request, double startDelay);
void SpawnAngledHit(const EffectSpawnRequest& request);
void SpawnCrossShrink(const float* position, float size);
