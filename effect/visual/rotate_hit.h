// Rotating hits and directed impacts, all update-only effects of group 16 that draw nothing
// themselves:
//   CRotateHit   two counter-rotating rings and a stream of wind sprites for its lifetime;
//   CWaveImpact  flat rings every interval until its count is made (the spawner builds it in
//                place, having made the first ring itself);
//   CDownHitEx   a downward blow: ring, explosion and thrown balls at once; from size 2.5 a
//                quarter second of streaks, else it ends at its first update;
//   CDirImpact   an impact along a direction: four shrinking rings and eight cones;
// with the recipes that combine them for single effect ids. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

class CEffectModel;
class CPrimitive;

namespace efEffect {

class CRotateHit : public CFrameEffect {
public:
    CRotateHit(const float* position, float size, std::uint32_t colour, double lifetime);
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    std::uint32_t m_colour;
    double m_lifetime;
};

class CWaveImpact : public CFrameEffect {
public:
    // What the spawner sets when it builds one in place, and how it registers.
    CWaveImpact(const float* position, float size, double ringLife, double interval, std::uint32_t colour1,
                std::uint32_t colour2, int limit, int made, int registerKind);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_ringLife;
    double m_interval;  // 0: it waits without end
    float m_position[3];
    float m_size;
    std::uint32_t m_colour1, m_colour2;
    std::int32_t m_limit;
    std::int32_t m_made;

    // One ring of the series.
    void Ring() const;
};

class CDownHitEx : public CFrameEffect {
public:
    CDownHitEx(const float* position, float size);
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
};

class CDirImpact : public CFrameEffect {
public:
    // The direction is used as given (its length scales the distances).
    CDirImpact(const float* position, const float* direction, float size);
    bool Update(double dt) override;

    float m_position[3];
    float m_direction[3];
    float m_size;
    std::int32_t m_cones = 0;
    std::int32_t m_rings = 0;

private:
    bool Ring();
};

} // namespace efEffect

// A flat "wind_00" sprite that grows from startSize to size (axis null: up).
CPrimitive* SpawnWindPrimitive(const float* position, float size, float startSize, float angle,
                               std::uint32_t colour, const float* axis, double lifetime);
// The 24 balls thrown up from a blow's impact: from within startRadius of the point, q their
// scale, pushed sideways (the facing) and up, falling back.
void SpawnImpactBalls(const float* position, float startRadius, float q, std::uint32_t rgb, float sideways,
                      float upward, bool depthTest);
// A blue "hit1" flash growing to `size` in 0.2 s, started `delay` late.
void SpawnHitOneFlash(const float* position, float size, double delay);
// The same "hit1" flash in another colour.
void SpawnHitFlashIn(const float* position, std::uint32_t colour, float size, double delay);
// A cone along the axis moving from `from` to `to` and scaled from `scaleFrom` to `scaleTo`;
// started `delay` seconds late; null when its tube cannot be built.
CEffectModel* SpawnThrustCone(const float* from, const float* to, const float* scaleFrom, const float* scaleTo,
                              const float* axis, float bottomRadius, double lifetime, double delay);

void SpawnRotateHit(const float* position);
void SpawnThrustCones(const float* position, const float* direction, double delay);
void SpawnRotateHitRing(const float* position, bool variant);
void SpawnFanThrust(const float* position, float heading);
// Size 0 means 6.
void SpawnDownHitRings(const float* position, float size);
void SpawnHitSpark(const float* position, float size);
// The spawner's wave impact: a sound, the first ring, then the effect counting two rings made.
efEffect::CWaveImpact* SpawnWaveImpact(const float* position, float size);
