// The healing columns: the area heal (a column of twinkling, spinning crosses rising around a
// point for 7/15 s, then a flash and six pairs of cross-and-circle flashes), the blue and violet
// single-target columns and the rain of light streaks and falling crosses before a violet one.
// The area heal draws nothing itself (group 16) and holds its three textures while it lives; its
// owner may move it and dim the crosses it makes after (SetAlpha). Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CAreaHealing : public CFrameEffect {
public:
    // The arguments of the single-target heal; the colour and the count are not used (blue
    // 0x6464C8 at alpha 200, six pairs of flashes).
    CAreaHealing(const float* position, float scale, std::uint32_t colour, int count, float flashSize, float radius,
                 float height);
    void SetPosition(const float* position) override;
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_radius, m_height;
    float m_crossSize;
    std::uint32_t m_colour = 0x6464C8u;  // RGB
    std::int32_t m_alpha = 200;
    bool m_sound = true;
    double m_flashTimer = 0.0;
    std::int32_t m_flashLimit = 6;
    std::int32_t m_flashes = 0;
    float m_flashSize;

private:
    void Cross();
};

} // namespace efEffect

// Healing columns of the scale's radius, `height` high: blue, violet, the area heal with a flash
// of 1.2 times the scale, and the violet one after a rain of forty streaks and forty crosses.
void SpawnHealingColumnBlue(const float* position, float scale, float height);
void SpawnHealingColumnViolet(const float* position, float scale, float height);
void SpawnAreaHealing(const float* position, float scale, float height);
void SpawnHealingRain(const float* position, float scale, float height);
