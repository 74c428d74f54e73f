// The fatal hit: a flash and rings at the struck point, two growing hit flashes, a hit burst and
// then three crossed pairs of blade streaks that cut through the point 0.04 s apart. The class
// draws nothing itself (group 16) and owns nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CFatalHit : public CFrameEffect {
public:
    CFatalHit(const float* position, float length, std::uint32_t colour, float angle, float thickness);
    bool Update(double dt) override;

    float m_position[3];
    float m_length;
    std::uint32_t m_colour;
    float m_angle;
    float m_thickness;
    std::int32_t m_count = 0;
};

} // namespace efEffect

// The flash, rings, hit flashes and burst at the point (streak colour c, burst colour c2), then the
// crossing streaks of length 6 x scale.
void SpawnFatalHit(const float* point, std::uint32_t colour, float scale, std::uint32_t burstColour);
