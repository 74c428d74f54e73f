// The world end: a two-colour finale on a clock of its own that runs twice as fast as the engine's.
// Motes stream into the point, a core glows and ribbons of light rise round it, three rings close
// in on it, and it ends in a flat flash, a wide ring and a full-screen flash at its own time 6.5
// (3.25 s). It draws nothing itself (group 16) and owns nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CWorldEnd : public CFrameEffect {
public:
    // Colour A is the main colour, colour B the flash's (their RGB only).
    CWorldEnd(const float* position, std::uint32_t colourA, std::uint32_t colourB, float scale);
    bool Update(double dt) override;

    std::int32_t m_stage = 0;
    float m_position[3];
    float m_scale;
    std::uint32_t m_colourA;
    std::uint32_t m_colourB;

private:
    void Ring() const;
    void Flash() const;
};

} // namespace efEffect
