// Arrows and bolt volleys.
//   CArrow          an arrow model (or a magic bolt without model) flying from a start through a
//                   middle point to a target along a smooth curve, optionally trailing a beam,
//                   motes and sparks; a volley (shot level 1..3) plays launch sounds, a single
//                   shot (level 0) makes an impact of its hit level when it arrives. It draws its
//                   beam, model and glow itself (group 5; group 0 without beam at level 0) and
//                   ends 0.2 s after arrival or once its beam has faded, whichever comes first.
//   CShingaryusen   a wind-blade strike: a line of motes and a fan of wind streaks (group 16).
// With the volley and single-shot builders and the impact spray. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CEffectBeam;
class CPrimitive;
class D3DObject;

namespace efEffect {

class CArrow : public CFrameEffect {
public:
    CArrow(const float* start, const float* middle, const float* target, float size, float beamWidth, float trailSize,
           int shotLevel, int hitLevel, std::uint8_t bolt, double duration);
    ~CArrow() override;
    bool Update(double dt) override;
    bool Draw() override;

    // The point of the flight curve and the unit flight direction at a time (a duration of 0 or
    // less counts as arrived).
    void CurvePoint(double time, float out[3]) const;
    void FlightDirection(double time, float out[3]) const;

    D3DObject* m_model = nullptr;
    double m_duration;
    float m_start[3], m_middle[3], m_target[3];
    float m_size;
    float m_beamWidth;
    float m_trailSize;
    std::uint8_t m_bolt;
    std::int32_t m_shotLevel;
    std::int32_t m_hitLevel;
    CEffectBeam* m_beam = nullptr;
    CBillboard* m_glow = nullptr;
    float m_world[16] = {};  // row-major, translation in 12..14
    std::uint8_t m_arrived = 0;
    std::uint8_t m_sparkImpact = 0;
    std::uint8_t m_extraBurst = 0;

private:
    float Progress(double time) const;
    void Impact();
    void TrailSparks();
};

class CShingaryusen : public CFrameEffect {
public:
    CShingaryusen(const float* position, const float* direction);
    bool Update(double dt) override;

    double m_duration = 0.15;
    float m_position[3];
    float m_direction[3];
    float m_size = 6.0f;
    std::int32_t m_count = 0;
};

} // namespace efEffect

// Volleys of levels 1 to 3: the arrow (or bolt) with its launch flashes and rings; each returns
// its last ring.
CPrimitive* SpawnArrowShot1(bool bolt, double duration, const float* start, const float* target, float size);
CPrimitive* SpawnArrowShot2(bool bolt, double duration, const float* start, const float* target, float size);
CPrimitive* SpawnArrowShot3(bool bolt, double duration, const float* start, const float* target, float size);
// Single shots that end in an impact, through a middle point `lift` above the midpoint.
void SpawnArrowA(const float* start, const float* target, float lift, float size, double duration);
void SpawnArrowB(const float* start, const float* target, float lift, float size, double duration);
void SpawnArrowC(const float* start, const float* target, float lift, float size, double duration,
                 bool sparkImpact);
void SpawnArrowD(const float* start, const float* target, float lift, float size, double duration);
// The wind-blade strike along the heading (radians); returns nothing of its own.
void SpawnShingaryusen(const float* position, float heading);
// 24 balls sprayed up and out from the point with a short light in the colour.
void SpawnBallFountain(const float* position, std::uint32_t colour, float size);
