// The impact of a thrust: along the thrust direction a pair of cones flares open behind the hit
// point, rings of light run forward along the axis and, in its first beats, thin beams shoot
// along it, each with a ring facing the direction. It lives 0.35 s, red-orange or (variant) blue;
// it draws nothing itself (group 16) and holds its five textures while it lives. Also the spark
// swirl of 24 strokes that thrusts and shear hits throw, and the recipes that place a thrust.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CHitThrust3 : public CFrameEffect {
public:
    CHitThrust3(const float* position, const float* direction, bool variant, float scale);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_direction[3];
    float m_scale;
    std::int32_t m_beams = 0;
    bool m_variant;

private:
    bool Cones();
    bool RunningRing();
    bool Beam();
};

} // namespace efEffect

// 24 spark strokes swirling out of the point (colour 0: white; only the RGB is used).
void SpawnSparkSwirl(const float* position, std::uint32_t colour, float scale);
// A red thrust of half the scale, started after the delay with "ef704" and "ef044".
void SpawnHitThrust3(const float* position, const float* direction, float scale, double delay);
// The same along the level direction of the angle (sin a, 0, cos a), at once.
void SpawnHitThrust3AtAngle(const float* position, float scale, float angle);
// A blue thrust with its rings, a white swirl and "ef704", "ef933", "ef061", "ef806".
void SpawnHitThrust3Blue(const float* position, const float* direction, float scale);
void SpawnHitThrust3BlueAtAngle(const float* position, float scale, float angle);
