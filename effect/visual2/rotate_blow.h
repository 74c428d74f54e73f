// The whirl of a spinning strike: two tubes that widen and turn against each other around the
// striker, a rising spiral of wind strokes, a swirl of spark streaks in the first half of its
// life, two flat tube flashes and a puff of smoke. It draws nothing itself (group 16). Game
// thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CRotateBlow : public CFrameEffect {
public:
    // variant: the blue set (else red). Ends 0.3 s before the duration.
    CRotateBlow(const float* position, bool variant, double duration, float radius, float width);
    bool Update(double dt) override;

    double m_duration;
    float m_position[3];
    float m_radius;
    float m_width;
    std::uint32_t m_colour;
    bool m_variant;
};

} // namespace efEffect

// Ring flashes, a blue whirl of 0.9 s and its sounds.
void SpawnRotateBlow(const float* position, float scale);
