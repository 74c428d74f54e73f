// The base of effect classes that follow a point their owner moves: the four setters store what
// they are given (no clamping), and the class reads them at its next update. The owner (a
// puppet's effect body, an actor's aura) calls them while the effect lives.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CPointEffect : public CFrameEffect {
public:
    // Register kind 1 places it at once; 0 leaves it to its owner.
    CPointEffect(int group, const float position[3], float scale, std::uint32_t colour, int registerKind = 1);

    void SetPosition(const float* position) override;
    void SetScale(float scale) override;
    void SetColor(std::uint32_t argb) override;
    void SetAlpha(int alpha) override;

    float m_position[3];
    float m_scale;
    std::uint32_t m_colour;
    std::int32_t m_alpha = 255;
};

} // namespace efEffect
