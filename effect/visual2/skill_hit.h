// Skill hits: the blow that travels a short way from a point (CSkillHit10: red bells opening
// behind the point, then for a third of a second blue rings, wind swirls, light-blue rings and
// sparks running out along the direction while they shrink), the recipes that place one or
// several with ground rings, and the impact flash of a skill hit (CSkillHit1: two thin tubes
// opening towards the viewer, a ring, ten sparks and a star of five rays, all in its first
// update). Both draw nothing themselves (group 16). Also the single glowing spark several
// effects throw. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CSkillHit10 : public CFrameEffect {
public:
    CSkillHit10(const float* position, const float* direction, bool sound, float size);
    bool Update(double dt) override;

    float m_position[3];
    float m_direction[3];
    float m_length;  // 12 x size
    float m_size;
    bool m_sound;

private:
    void Bells();
    bool RunningRing(double t);
    void Swirl(double t);
    bool RisingRing();
    void Sparks(double t);
};

class CSkillHit1 : public CFrameEffect {
public:
    // From a scale of 2.5 on, a large tube flash comes with it.
    CSkillHit1(const float* position, float scale);
    bool Update(double dt) override;

    float m_position[3];
    float m_radius;  // 7 x scale
    std::uint32_t m_colourA = 0xC8C83232u;
    std::uint32_t m_colourB = 0x00C86432u;
};

} // namespace efEffect

// One glowing spark thrown out of the point within reach (the colour's RGB; its own alpha), or
// null when refused.
CBillboard* SpawnBallSpark(const float* point, std::uint32_t colour, double lifetime, float reach, float size,
                           bool depthTest);
void SpawnSkillHit10(const float* point, float scale, double delay);
void SpawnSkillHit10Ring(const float* point, float scale);
void SpawnSkillHit10Row(const float* point, float scale);
void SpawnSkillHitPillar(const float* point, float scale);
// Two "circle_11" rings 2 s wide 0.08 s apart and a "circle_04" flash 4 s wide on the ground.
void SpawnSkillHitRings(const float* point, float scale);
