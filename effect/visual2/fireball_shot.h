// The fireball shot: a ball with after-images flies from the attacker to the target trailing
// smoke puffs and sets the target area on fire when it arrives (five fires in a row along z).
// The flying class draws nothing itself (group 16) and owns nothing; the ball is a billboard of
// its own. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CFireballShot : public CFrameEffect {
public:
    CFireballShot(const float* start, const float* end, std::uint32_t colour, double duration, float size);
    bool Update(double dt) override;

    double m_duration;
    float m_start[3];
    float m_end[3];
    float m_size;
    std::uint32_t m_colour;
};

} // namespace efEffect

// Muzzle glow and smoke at a, the ball to b over the duration and the fires at b in a colour
// variant (1 red, 4 yellow, 5 pink, 7 blue, any other white).
void SpawnFireballShot(const float* from, const float* to, float size, int variant, double duration);
void SpawnFireballShotRed(const float* from, const float* to, double duration);
void SpawnFireballShotBlue(const float* from, const float* to, double duration);
