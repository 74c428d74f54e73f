// Recovery shown on a unit, both update-only effects of group 16 that draw nothing themselves:
//   CHealing    a double spiral of crosses rising around a column for 0.4666667 s, a burst of
//               crosses at its top, a flash, then optional twinkles every 0.05 s;
//   CPointCure  a short whirl of wind sprites, then at 0.4 s a burst of balls and a cross flash.
// Their owners may move them and set their strength (SetAlpha; 0 ends a healing at its next
// update). Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CHealing : public CFrameEffect {
public:
    CHealing(const float* position, float scale, std::uint32_t colour, int twinkleCount, float flashSize, float radius,
             float height);
    void SetPosition(const float* position) override;
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_radius, m_height;
    float m_particleScale;
    std::uint32_t m_colour;   // RGB
    std::int32_t m_strength;  // 0..255
    double m_twinkleTimer = 0.0;
    std::int32_t m_twinkleCount;
    std::int32_t m_twinklesDone = 0;
    float m_flashSize;

private:
    // One cross of the spiral (falling from `drop`) or of the burst (null: the caller moves it).
    CBillboard* Cross(const float* at, const float* drop);
};

class CPointCure : public CFrameEffect {
public:
    CPointCure(const float* position, std::uint32_t colour, bool full, float flashScale, float size);
    void SetPosition(const float* position) override;
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    std::uint32_t m_colour;
    bool m_full;
    float m_flashScale;

private:
    void Burst();
};

// The blinking easing of the healing crosses: |sin(10 pi t)|.
float EaseBlink(double t);

} // namespace efEffect

// A violet healing spiral of six twinkles, a column `size` wide and twice as high.
efEffect::CHealing* SpawnHealingSpiral(const float* position, float size);
