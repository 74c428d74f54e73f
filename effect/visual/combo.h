// Combo bursts and chant streaks, both update-only effects of group 16 that draw nothing
// themselves.
//   CCombo  the burst of a landing combo blow: a flash disc, rising sparks and two series of
//           expanding rings and flattening tubes in two colours; it ends with its fourth ring
//           (about 0.4 s) while its pieces live on;
//   CAria   the chant around a caster: thin streaks converging from all directions in three
//           colours and a ring pulsing at most once a step; its owner moves, scales and fades
//           it and switches its rings through the CEffect setters; it ends at its duration.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CBillboard;
class CPrimitive;
struct EffectSpawnRequest;

namespace efEffect {

class CCombo : public CFrameEffect {
public:
    // pieceGroup: the billboard kind of every primitive and the group of every model it makes.
    CCombo(const float* position, float scale, std::uint32_t colour1, std::uint32_t colour2, bool sound,
           std::int32_t pieceGroup);
    bool Update(double dt) override;

    double m_duration = 0.35;
    float m_position[3];  // the given point raised by 0.3
    float m_scale;
    std::uint32_t m_colour1, m_colour2;
    std::int32_t m_pieceGroup;
    std::uint32_t m_ringCount = 0;
    std::uint32_t m_ring2Count = 0;
    bool m_sound;
    bool m_started = false;

private:
    void Spark();
};

class CAria : public CFrameEffect {
public:
    // Colours are RGB (alpha ignored); the position is kept with z lowered by 1.
    CAria(const float* position, float scale, std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3,
          double duration);
    void SetPosition(const float* position) override;  // kept as given
    void SetScale(float scale) override;
    void SetAlpha(int alpha) override;
    void SetFlag(std::uint32_t on, std::uint32_t unused) override;
    bool Update(double dt) override;

    double m_duration;
    float m_position[3];
    float m_baseSize;
    float m_sizeFactor = 1.0f;
    std::uint32_t m_colour1, m_colour2, m_colour3;
    std::int32_t m_alpha = 255;
    bool m_ringsOn = true;
};

} // namespace efEffect

// The aria of a colour type 1..7 (others: white).
efEffect::CAria* CreateAria(const float* position, std::int32_t type, float scale, double duration);
// From a request: param1 the type, param2 the duration (0: 1.2 s).
efEffect::CAria* CreateAriaFromRequest(const EffectSpawnRequest& request);
// A flat "circle_18" ring of the kind growing from startSize to endSize.
CPrimitive* SpawnComboRing(const float* position, double life, float startSize, float endSize, std::uint32_t colour,
                           std::int32_t kind);
// A thin "spark_ball" ray pivoted off the point, drawing in as it shrinks.
CBillboard* SpawnAriaStreak(const float* position, std::uint32_t colour, float width, float height, float angle,
                            float pivotY, double life);
