// Blade skills. The sword skill strikes from a point toward a facing: three blade flashes at the
// tip a tenth of a second apart, thin sparks rising from the blade line and, when asked, three
// bolts along the blade. Nadrel's skill 7 raises a pillar of light 40 units high (a scrolling
// beam, three glows at its foot, four bolts around it and, while it lasts, nine widening rings),
// blue or orange-red, optionally held back by a start delay with a charging glow meanwhile. Both
// draw nothing themselves (group 16). Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CSwordSkill : public CFrameEffect {
public:
    // reach: from the point to the blade tip; height: of the sparks and bolts. Plays "ef908",
    // "ef933" and "ef060".
    CSwordSkill(const float* position, float facing, bool thunder, float reach, float height);
    bool Update(double dt) override;

    float m_position[3];
    float m_reach;
    float m_height;
    float m_facing;
    bool m_thunder;
    std::int32_t m_blades = 0;

private:
    void Blade(const float* tip);
    void Spark(const float* tip);
    void Bolts();
};

class CNadrelSkill7 : public CFrameEffect {
public:
    CNadrelSkill7(const float* position, bool blue, double startDelay, float width);
    bool Update(double dt) override;

    double m_duration = 1.3;
    float m_position[3];
    float m_width;
    bool m_blue;
    std::int32_t m_rings = 0;
    bool m_depth = false;  // copied into the children: all of them draw without depth test
};

} // namespace efEffect

// x / 0.05 below 0.05, (1 - x) / 0.3 above 0.7, else 1.
float EasePlateau(double x);
