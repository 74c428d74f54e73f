// A spinning attack around a point: two translucent tubes turning against each other for the
// whole duration, a rotating hit of its own, and a hit burst every tenth of a second until 0.3 s
// before the end. It draws nothing itself (group 16). Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CEffectModel;

namespace efEffect {

class CRotateAttack : public CFrameEffect {
public:
    CRotateAttack(const float* position, std::uint32_t burstColour, std::uint32_t tubeColour, std::uint32_t hitColour,
                  double duration, float radius, float hitSize);
    bool Update(double dt) override;

    double m_duration;
    float m_position[3];
    float m_radius;
    std::uint32_t m_burstColour;
};

} // namespace efEffect

// An "effect09" tube radius x height x radius at the point turning by `turn` over its life, its
// top edge transparent; bare (no texture or tweens) when its mesh cannot be built.
CEffectModel* SpawnSpinTube(const float* point, std::uint32_t colour, float radius, float height, float turn,
                            double lifetime);
void SpawnRotateAttack(const float* point, float scale);
void SpawnRotateAttackDouble(const float* point, float scale);
