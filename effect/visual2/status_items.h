// Three small status effects: smoke thrown out and up around a unit whose item failed (1.2 s),
// ten bubble-and-smoke bursts of blindness (one a step, at most one each 0.1 s), and a downpour
// of sixty glowing streaks falling around a unit. All draw nothing themselves (group 16) and own
// nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CBatFailItem : public CFrameEffect {
public:
    CBatFailItem(const float* point, float spread, float rise, std::uint32_t colour, std::uint32_t secondColour);
    bool Update(double dt) override;

    float m_point[3];
    float m_spread;
    float m_rise;
    std::uint32_t m_colour;
    std::uint32_t m_secondColour;
};

class CBatBlind : public CFrameEffect {
public:
    CBatBlind(const float* point, float scale, std::uint32_t colour);
    bool Update(double dt) override;

    float m_point[3];
    float m_scale;
    std::uint32_t m_colour;
    std::int32_t m_bursts = 0;
};

class CDowner : public CFrameEffect {
public:
    CDowner(float heightUnit, float radiusUnit, const float* point, std::uint32_t colour);
    // Later streaks fall around the new point; those already made keep their paths.
    void SetPosition(const float* position) override;
    bool Update(double dt) override;

    float m_point[3];
    float m_height;
    float m_radius;
    std::uint32_t m_colour;
    std::int32_t m_streaks = 0;
};

} // namespace efEffect

// A red or blue downpour of radius unit scale + 1.
void SpawnDownerRed(const float* point, float scale);
void SpawnDownerBlue(const float* point, float scale);
// Forty crosses sparkling downward, then a blue downpour.
void SpawnCrossSpiralDowner(const float* point, float scale);
