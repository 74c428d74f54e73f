// Dark magic: a charge in which purple and white glows swell at a point and sixty particles
// stream into it, then, when its duration has passed, a ring flash, small black holes scattered
// over a disc that faces the camera, one large black hole in the centre and its sounds; it ends
// in that step (group 16, nothing drawn itself, nothing owned). Also the dark burst in the same
// palette. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CDarkMagic : public CFrameEffect {
public:
    CDarkMagic(float size, const float* point, bool extraSounds, int blackHoles, bool chargeSounds, double duration);
    bool Update(double dt) override;

    double m_duration;
    float m_point[3];
    float m_size;
    bool m_extraSounds;
    std::int32_t m_blackHoles;
    bool m_chargeSounds;

private:
    void Close();
};

} // namespace efEffect

void SpawnDarkBurst(const float* point, float scale);
