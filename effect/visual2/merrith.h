// Merrith's skill 7: a straight thrust along a facing. The recipe flares circles at the start
// point and runs a trail of red sparks forward; CMerrithSkill7 then drives the thrust: a spear tip
// that shoots forward, ten pairs of ring tubes stepping forward along the line every 0.02 s and
// thin streaks flying forward from a ring round the axis every 0.01 s. It ends with the tenth
// ring step (or at once when a ring's mesh cannot be built), draws nothing itself (group 16) and
// owns nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CMerrithSkill7 : public CFrameEffect {
public:
    CMerrithSkill7(const float* position, const float* direction, float size);
    bool Update(double dt) override;

    float m_position[3];
    float m_direction[3];
    float m_size;
    std::int32_t m_ringSteps = 0;
    float m_rotation[4][4];  // turns the up axis onto the direction (row vectors)

private:
    void Streak() const;
};

} // namespace efEffect

// The thrust from the point along (sin a, 0, cos a), size 0 meaning 6; with smoke, 32 puffs along
// the spark trail.
void SpawnMerrithSkill7(const float* point, bool smoke, float facing, float size);
