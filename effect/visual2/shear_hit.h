// Hard physical hits: the shear cut (three quarter-cuts of "recite_0" that flare up at the hit
// point and a shower of sparks, all made in its first update, which ends it), the recipes that
// put it under a tube flash, explosion puffs, a spark swirl and a hit burst, and the heavy hit
// (hit burst, shine, streaks, gathering lines, explosion sprites and puffs, rings, seven sounds).
// Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CShearHit : public CFrameEffect {
public:
    // Plays its five sounds at once.
    CShearHit(const float* position, const float* direction, float scale);
    bool Update(double dt) override;

    float m_position[3];
    float m_direction[3];
    float m_scale;
};

} // namespace efEffect

// 24 "ball_03" sparks flung out of the point in random directions, reaching size / 2.
void SpawnBallSparkShower(const float* position, std::uint32_t colour, float size);
void SpawnShearHit(const float* position, float scale);
void SpawnShearHitGreen(const float* position, float scale);
// With the factor in force every size but the rings' is multiplied by it, and a second gathering
// of lines comes in orange.
void SpawnHeavyHitBurst(const float* position, bool withFactor, float scale, float factor);
