// Fire bursting on the ground and fire that travels, all update-only effects of group 16 that
// draw nothing themselves:
//   CMolotov   a fire bomb: rising smoke every 0.01 s, hopping embers and three expanding flame
//              rings (depth test off); it ends at 0.8 s;
//   CFire      the same burst drawn with depth testing and two rings, in group 5 or 3;
//   CMoveFire  a fire ball flying from one point to another over its lifetime, leaving smoke
//              every 0.025 s (a puff at the end point ends it);
// with their smoke and ground-ring builders and three fixed recipes. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CMolotov : public CFrameEffect {
public:
    CMolotov(const float* position, float ballSize, float ballSpeed, int ballCount, std::uint32_t smokeColour,
             std::uint32_t ballColour, double ballInterval, double ballLifetime, float smokeSize, float flameSize);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_smokeSize, m_flameSize;
    std::int32_t m_rings = 0;
    double m_ballInterval, m_ballLifetime;
    float m_ballSize, m_ballSpeed;
    std::int32_t m_ballsMade = 0;
    std::int32_t m_ballCount;
    std::uint32_t m_smokeColour, m_ballColour;
    std::uint8_t m_alternateGroup = 0;

protected:
    // The burst of either class: its depth test, ring limit and ring period.
    bool Burst(double dt, bool depthTest, int ringLimit, double ringPeriod);

private:
    void Ember();
    void FlameRing(bool depthTest);
};

class CFire : public CMolotov {
public:
    CFire(const float* position, float ballSize, float ballSpeed, int ballCount, std::uint32_t smokeColour,
          std::uint32_t ballColour, std::uint8_t alternateGroup, double ballInterval, double ballLifetime,
          float smokeSize, float flameSize);
    bool Update(double dt) override;
};

class CMoveFire : public CFrameEffect {
public:
    CMoveFire(const float* start, const float* end, std::uint32_t colour, double lifetime, float size);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_lifetime;
    float m_start[3], m_end[3];
    float m_size;
    std::uint32_t m_colour;
};

// The hop of an ember: 70 % of the way in a full-height arch over the first half of its life,
// the rest in a half-height hop; p1 is the throw (cos t r, h, sin t r).
bool MolotovThrowTween(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

} // namespace efEffect

CBillboard* SpawnFireSmoke(const float* position, std::uint32_t colour, float size, double lifetime,
                           double startElapsed, float spread, int kind, bool depthTest);
CBillboard* SpawnMolotovSmoke(const float* position, std::uint32_t colour, float size, double lifetime,
                              double startElapsed, float spread, int kind);
bool SpawnGroundRing(const float* position, float startSize, float endSize, std::uint32_t colour, int kind,
                     double lifetime, bool depthTest);
void SpawnFireBurstSmall(const float* position, float size);
void SpawnFireBurstMedium(const float* position, float size);
void SpawnFireBurstLarge(const float* position, float size);
