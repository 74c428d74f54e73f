// The laser beam and the shikigami. CLaser fires a long straight beam from a point toward a facing
// angle: a white scrolling ribbon that stands along the beam, and at its root every 0.05 s an
// orange ring and a spinning tube that collapse along the axis until 90 % of its duration; it
// ends at its duration, draws nothing itself (group 16) and owns nothing. The shikigami is a
// paper figure that shoots up, flips and settles, with combo rings and a ball stream.
// Game thread only.
#pragma once

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CLaser : public CFrameEffect {
public:
    CLaser(const float* position, float width, double duration, float angle, float length);
    bool Update(double dt) override;

    double m_duration;
    float m_position[3];
    float m_direction[3];
    float m_length;
    float m_width;

private:
    void Root() const;
};

} // namespace efEffect

void SpawnShikigami(const float* point, float scale);

// y = min(5x / 3, 1): 3 sqrt(2y) below y = 0.5, else 3 - 2 (2y - 1)^2; from 0 up to 3 at x = 0.3,
// back to 1 at x = 0.6, then 1.
float EaseOvershootSettle(double x);
// x / 0.05 below 0.05, (1 - x) / 0.1 above 0.9, else 1.
float EasePlateau10(double x);
