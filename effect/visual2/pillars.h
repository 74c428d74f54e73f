// Pillars and charged strikes that stand on a point:
//   CSwordSkill04  a beam of light inside rings, then six spinning flame tubes and rising smoke
//                  around its foot (ends with its sixth tube, about 0.6 s);
//   CSwordSkill05  a smoke spiral winding out around the point for a second;
//   CHoumeizan     a blue beam with bolts and rings, shooting twenty pairs of lightning strikes
//                  from the foot onto a circle that faces the camera (about 0.4 s);
//   CGodPower      charge beats of white tubes snapping along a direction, then a release: a thrust
//                  hit, 24 rainbow sparks and three tubes opening backwards.
// None draws itself (group 16) or owns anything; their pieces run on by themselves. Game thread
// only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CSwordSkill04 : public CFrameEffect {
public:
    CSwordSkill04(const float* position, float size);
    bool Update(double dt) override;

    double m_duration = 1.0;
    float m_position[3];
    float m_size;
    std::int32_t m_tubes = 0;
};

class CSwordSkill05 : public CFrameEffect {
public:
    CSwordSkill05(const float* position, float scale);
    bool Update(double dt) override;

    double m_duration = 1.0;
    float m_position[3];
    float m_radius;
    float m_puffSize;
    float m_turns = 2.0f;
    std::int32_t m_steps = 0;
};

class CHoumeizan : public CFrameEffect {
public:
    CHoumeizan(const float* position, float width);
    bool Update(double dt) override;

    double m_duration = 1.0;
    float m_position[3];
    float m_width;
    std::int32_t m_strikes = 0;

private:
    void RingPair();
    void Strike(const float* turn);
};

class CGodPower : public CFrameEffect {
public:
    CGodPower(const float* position, const float* direction, int beats, float size);
    bool Update(double dt) override;

    double m_chargeTime;
    float m_position[3];
    float m_direction[3];
    float m_size;
    std::int32_t m_sparks = 0;
    std::int32_t m_backTubes = 0;

private:
    void Spark();
    void BackTube();
};

} // namespace efEffect

// Rings, a rotate attack, the smoke spiral and six rising tubes.
void SpawnSwordSkill05(const float* position, float scale);
// The same rings and rotate attack in blue with a thunder ball and thirty bolts.
void SpawnSwordSkill05Thunder(const float* position, float scale);
// Rings, then the smoke-pillar beam.
void SpawnSwordSkill04(const float* position, float scale);
// A hundred rising smoke puffs, a white spark swirl and the smoke spiral with "ef077".
void SpawnSwordSkill05Smoky(const float* position, float scale);
// Rings, then the blue pillar of width 6.
void SpawnHoumeizan(const float* position);
