// Rising blows and thrusts, all update-only effects of group 16 that draw nothing themselves:
//   CTwinkleBom    a small twinkle burst: two flashes, then sparks from 0.6 of its life;
//   CUpperHitEx    an upper hit: a ring and thrown balls at the impact, then a trail of twinkle
//                  bursts that rises (or falls) to the facing side and a spray of spark streaks;
//   CUpperHitEx2   the same straight up, larger;
//   CHitThrust2    a thrust along a direction: cones, travelling tubes, stretching tubes, rings;
// with six builders that spawn composite blows from a request. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CLightningVolt;

class CTwinkleBom : public CFrameEffect {
public:
    CTwinkleBom(const float* position, float size, std::uint32_t colour, float spread, double life);
    bool Update(double dt) override;

    double m_life;
    float m_position[3];
    float m_size;
    std::uint32_t m_colour;
    float m_spread;
    bool m_started = false;
};

class CUpperHitEx : public CFrameEffect {
public:
    CUpperHitEx(const float* position, float facing, float size, bool up, bool variant);
    bool Update(double dt) override;

    float m_position[3];
    float m_facing;  // +1 or -1
    float m_size;
    std::uint32_t m_twinkleCount = 0;
    bool m_up;
    bool m_variant;
};

class CUpperHitEx2 : public CFrameEffect {
public:
    CUpperHitEx2(const float* position, float size, bool variant);
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    std::uint32_t m_twinkleCount = 0;
    bool m_variant;
};

class CHitThrust2 : public CFrameEffect {
public:
    CHitThrust2(const float* position, const float* direction, bool variant, float size);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_direction[3];
    float m_size;
    bool m_variant;
    std::uint32_t m_ringCount = 0;

private:
    bool Cones();
    void TravellingTube(double t);
    void StretchingTube();
};

} // namespace efEffect

void SpawnUpperHitBurst(const EffectSpawnRequest& request);
void SpawnUpperHitStreaks(const EffectSpawnRequest& request);
void SpawnThunderUpperHit(const EffectSpawnRequest& request);
void SpawnStoneBurst(const EffectSpawnRequest& request);
void SpawnSmokeRowStreaks(const EffectSpawnRequest& request);
// The smoke row, a flash, tubes, a row of twinkle bursts (none for param1 below 3) and a
// horizontal volt along the yaw, param1 long, which it returns (registered).
efEffect::CLightningVolt* SpawnThunderSlash(const EffectSpawnRequest& request);
