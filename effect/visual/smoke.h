// Effects that emit billboards over time and draw nothing themselves (group 16): streaks gathering
// around a point, a short smoke column, a ball of grey smoke and explosion puffs in a growing
// ring or a random volume; with the builders that make them in fixed settings.
//
// Each counts the emission ticks of its interval that fall in the step on its own clock, so a
// delayed effect emits nothing and a long step makes all of its ticks at once. The billboards
// live on in their managers after the effect ends. Each keeps its textures loaded while it lives.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CConcentrate : public CFrameEffect {
public:
    CConcentrate(const float* position, std::uint32_t colour, std::uint32_t reserved, int kind, double duration,
                 double interval, float length, float width);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_duration, m_interval;
    float m_position[3];
    float m_length, m_width;
    std::uint32_t m_colour;
    std::int32_t m_kind;
};

// A column of "smoke" puffs that lives 0.6 s of its own time.
class CSmoke : public CFrameEffect {
public:
    CSmoke(const float* position, float size, std::uint32_t colour, const float* velocity, double interval,
           float spread, float startRadius);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_spread;
    double m_interval;
    float m_startRadius;
    float m_size;
    std::uint32_t m_colour;
    std::int32_t m_alpha;
    bool m_hasVelocity;
    float m_velocity[3];
};

// A ball of grey smoke triples that lives 1 / rate seconds.
class CSmokeBall : public CFrameEffect {
public:
    CSmokeBall(const float* position, std::uint32_t reserved1, std::uint32_t reserved2, std::uint32_t reserved3,
               double rate);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_centre[3];
    std::uint32_t m_firstColour = 0xF0F0F0u, m_secondColour = 0xB4B4B4u;
    double m_rate;
    bool m_toggle = false;
};

// The end radius that selects the volume mode.
constexpr float kExplodeVolume = 3.4028235e38f;

class CExplode : public CFrameEffect {
public:
    CExplode(const float* position, float puffSize, float startRadius, float endRadius, bool threeD,
             std::uint32_t colour, std::int32_t mask, bool depthTest, double duration);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_duration;
    float m_centre[3];
    float m_puffSize, m_startRadius, m_endRadius;
    bool m_threeD;
    std::uint32_t m_colour;
    std::int32_t m_mask;
    std::int32_t m_puffsMade = 0;
    double m_interval;
    bool m_depthTest;

private:
    void Puff(const float at[3]);
};

} // namespace efEffect

// A column at the position started a third into its life (elapsed 0.2).
efEffect::CSmoke* SpawnSmokeColumn(const float* position, std::uint32_t colour, float size);
bool SpawnSmokeCloud2(const float* position, std::uint32_t colour, float size, const float* velocity,
                      double startTime);
// Two rings, two smoke columns, an explosion ring and its sounds.
void SpawnExplosion(const float* position, std::uint32_t colour, float size);
