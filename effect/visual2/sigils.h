// Sigils that glow on the ground for as long as their owner wants them, feeding fresh billboards
// and flat pieces into the scene on fixed periods (group 16, nothing drawn themselves):
//   CYinyang      a turning yin-yang disc with rings, streaks and sparks rising from it; it
//                 keeps the base setters, so it stays where it was made;
//   CSquareTrap   a square trap mark in a colour whose alpha scales every piece;
//   CFlowerLight  a yellow flower of light with rising streaks and sparks.
// The two trap-like ones follow SetPosition and SetScale, pause while switched off (SetFlag)
// and end at the first update after SetAlpha(0); a non-zero alpha before then keeps them.
// Their first update makes nothing: every stream waits for its first period. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/point_effect.h"

class CPrimitive;

namespace efEffect {

class CYinyang : public CFrameEffect {
public:
    CYinyang(const float* position, float scale);
    bool Update(double dt) override;

    float m_position[3];
    float m_scale;
    bool m_ringToggle = false;
    bool m_streakToggle = false;
    bool m_sparkToggle = false;
};

// The trap-like sigils: position and scale follow the setters; the colour is kept as made.
class CHeldSigil : public CPointEffect {
public:
    CHeldSigil(const float* position, float scale, std::uint32_t colour, int registerKind);
    void SetColor(std::uint32_t argb) override;
    // Hidden while the alpha is 0; the sigil ends at its next update.
    void SetAlpha(int alpha) override;
    // Spawning on or off.
    void SetFlag(std::uint32_t on, std::uint32_t unused) override;

    bool m_switch = true;
    bool m_hidden = false;
};

class CSquareTrap : public CHeldSigil {
public:
    CSquareTrap(const float* position, std::uint32_t colour, float scale);
    bool Update(double dt) override;
};

class CFlowerLight : public CHeldSigil {
public:
    // Registered as the spawner builds it in place (register kind 5).
    CFlowerLight(const float* position, float scale);
    bool Update(double dt) override;
};

} // namespace efEffect

// A streak rising from a ring of radius about 0.9 scale around the point, stretched along its
// flight and turned to the camera; null when refused.
CPrimitive* SpawnSigilStreak(const float* position, float scale, std::uint32_t colour, int kind);
