// Cutting-wind strikes: spinning wind blades flying from the attacker to the target, the layered
// impact at the target (or, in spark mode, a spark-ball burst), and a delayed burst at a point
// that goes off in its first update after its start delay (group 16, owns nothing). Game thread
// only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CReppa : public CFrameEffect {
public:
    CReppa(const float* point, float size, double startDelay);
    bool Update(double dt) override;

    double m_duration = 1.0;
    float m_point[3];
    float m_size;
};

} // namespace efEffect

// count blades of the size from a to b over the lifetime, 0.1 s apart (yellow with the second
// flag, else blue with the first, else pink), then "ef907".
void SpawnWindBlades(const float* from, const float* to, float size, bool first, bool second, int count,
                     double lifetime);
void SpawnReppaImpact(const float* point, bool blue, float size, bool sparkMode, double delay);
// One blade of size 3 and the blue impact at b (scale 0: 5).
void SpawnReppaStrike(const float* from, const float* to, float scale, bool sparkMode, double delay);
