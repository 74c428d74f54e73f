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
