// The ring bombs: chains of effects that hand over to each other (all group 16, nothing drawn
// themselves, nothing owned beyond what a class says).
//   Fire: CCorrinBomb lays a glowing ring that shrinks onto its size and, at 30 % of its
//   duration, releases 33 burning spots and ends; each CCorrinBombFire smoulders, throws embers
//   and ends by firing a CCorrinBombMeteo, a glowing ball with a beam trail that shoots up and
//   falls back onto its spot (the central one falls from the height) and explodes there.
//   Ice: CVelisseBomb slides three rings into its centre and, at 30 %, releases 32 cold spots
//   (CVelisseBombFire, embers only) and seven CCrushIce shards with staggered delays that grow
//   out of the ground as crystals; the central shard closes the effect with its sounds.
// Also the rising ember and the axial spark streak the chains are made of. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

class CBillboard;
class CEffectBeam;
class CPrimitive;

namespace efEffect {

class CCorrinBomb : public CFrameEffect {
public:
    CCorrinBomb(float size, double duration, const float* point);
    bool Update(double dt) override;

    double m_duration;
    float m_point[3];
    float m_size;
};

class CCorrinBombFire : public CFrameEffect {
public:
    CCorrinBombFire(double duration, const float* point, float size, bool fromAbove, bool sounds);
    bool Update(double dt) override;

    double m_duration;
    float m_point[3];
    float m_size;
    bool m_fromAbove;  // the central spot: no embers, its meteor falls from the height
    bool m_sounds;     // passed to its meteor
};

class CCorrinBombMeteo : public CFrameEffect {
public:
    CCorrinBombMeteo(double duration, float width, const float* point, float height, bool fromAbove, bool sounds);
    bool Update(double dt) override;

    double m_duration;          // flight time until the impact
    double m_tailTime = 0.6;    // it lives this long after the impact
    float m_point[3];
    float m_width;
    float m_height;
    bool m_fromAbove;
    bool m_sounds;
    CEffectBeam* m_beam = nullptr;  // the trail; a registered effect of its own, not owned

private:
    void Impact();
};

class CVelisseBomb : public CFrameEffect {
public:
    CVelisseBomb(float size, double duration, const float* point);
    bool Update(double dt) override;

    double m_duration;
    float m_point[3];
    float m_size;
};

class CVelisseBombFire : public CFrameEffect {
public:
    CVelisseBombFire(double duration, const float* point, float size, std::uint32_t colour);
    bool Update(double dt) override;

    double m_duration;
    float m_point[3];
    float m_size;
    std::uint32_t m_colour;
};

class CCrushIce : public CFrameEffect {
public:
    // The axis is normalised by the creator.
    CCrushIce(double duration, const float* point, const float* axis, float size, bool closing);
    bool Update(double dt) override;

    EffectResources m_resources;  // "ice_00", "cross_00" and "wind_00" while the shard lives
    double m_duration;
    float m_point[3];
    float m_axis[3];
    float m_size;
    std::int32_t m_bursts = 0;
    bool m_closing;

private:
    void Burst();
};

} // namespace efEffect

// Id 215: the chant and the fire ring bomb; id 216: the chant and the ice ring bomb.
void SpawnFireRingBomb(const float* position);
void SpawnIceRingBomb(const float* position);
// One "ball_02" ember drifting out and rising from the point while it grows; it starts
// `startElapsed` into its life, without depth test. Null when refused.
CBillboard* SpawnRisingEmber(const float* point, std::uint32_t colour, float scale, double lifetime,
                             double startElapsed);
// The same drift with a "smoke_00" puff of a kind, thrown out by `outward` times the scale.
CBillboard* SpawnRisingSmoke(const float* point, std::uint32_t colour, float scale, float outward, int kind,
                             double lifetime, double startElapsed);
// One "effect06" spark streak rising from a ring around the point, stretched along its flight
// and turned to the camera. Null when refused.
CPrimitive* SpawnSparkStreak(const float* point, float scale, double lifetimeBase);
// The easings of the chains: sqrt(min(x / 0.2, 1)); 0 before 0.2, then up to 1 at 0.5.
float EaseEarlySqrt(double x);
float EaseLateRamp(double x);
