// The fire storm: three flaring tubes burst from the ground, a spiral of wind swirls climbs from
// the foot to twelve times the size while smoke rises around it, and six flame bursts spray
// sparks around the column; it ends 0.4 s after its column is due. A blue variant changes every
// colour. It draws nothing itself (group 16) and owns nothing. Also the rising smoke puff and the
// flame burst it is made of, which other effects use. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CBillboard;

namespace efEffect {

class CFireStorm : public CFrameEffect {
public:
    // A size that is not a number, infinite or beyond a hundred makes a storm of size 1.
    CFireStorm(const float* position, bool blue, float size);
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    float m_radius;
    float m_height;
    std::int32_t m_swirls = 0;
    std::int32_t m_swirlTotal;
    std::int32_t m_bursts = 0;
    bool m_blue;
    bool m_started = false;

private:
    void Swirl();
};

} // namespace efEffect

// A storm of size scale / 7, registered; handed back.
efEffect::CFireStorm* SpawnFireStorm(const float* position, float scale);
// One "smoke_00" puff rising by `rise` while it grows to 2.4 times its size (height times the
// ratio); null when refused.
CBillboard* SpawnSmokeRise(const float* position, std::uint32_t colour, double lifetime, float size, float rise,
                           float heightRatio);
// A flame tongue shooting up to `height` while it narrows, and eight sparks.
void SpawnFlameBurst(const float* position, bool blue, float size, float height, double lifetime);
