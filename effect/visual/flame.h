// Fire on the ground and glowing particles:
//   CGroundFlame  a fire that creeps along x one step every 0.1 s, each step a body (a screen
//                 rectangle for the fire's hit tests), a flame emitter, wind smoke and a sound;
//   CFlame        a per-step emitter of rising "smoke_00" flame particles (group 16);
// with the glow particles that the actors' auras throw around a unit, their ring builders, and
// two moving sprites of lightning and ice effects. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CGroundFlame : public CFrameEffect {
public:
    // Unregistered: the one who asked for it registers it.
    CGroundFlame(const EffectSpawnRequest& request, std::uint32_t colour, bool strong);
    ~CGroundFlame() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    double m_flameLife = 0.8;
    double m_stepInterval = 0.1;
    float m_origin[3];
    float m_direction;
    float m_size;
    std::uint32_t m_colour;
    std::int32_t m_stepsDone = 0;
    std::int32_t m_stepCount;
    bool m_strong;
    std::vector<CBillboard*> m_bodies;  // owned, unregistered; ended ones are nulled

private:
    void Step();
};

class CFlame : public CFrameEffect {
public:
    CFlame(double lifetime, double particleLife, double interval, const float* position, float particleSize,
           float rise, std::uint32_t colour);
    bool Update(double dt) override;

    double m_lifetime, m_particleLife, m_interval;
    float m_position[3];
    float m_particleSize, m_rise;
    std::uint32_t m_colour;
};

} // namespace efEffect

// From the request: elapsed = start time, steps |trunc(param1)| against the yaw's sign when
// param1 is negative. Unregistered.
efEffect::CGroundFlame* SpawnGroundFlame(const EffectSpawnRequest& request, std::uint32_t colour, bool strong);
CBillboard* SpawnFlameParticle(const float* position, std::uint32_t colour, float size, float rise, double lifetime);
CBillboard* SpawnGlowParticle(const float* position, float size, std::uint32_t startColour, std::uint32_t endColour,
                              int kind, double lifetime);
// Ten glow particles on a ring of the radius around the position.
void SpawnRedAuraParticles(const float* position, float radius, float size);
void SpawnWateryAuraParticles(const float* position, float radius, float size);
void SpawnBlueAuraParticles(const float* position, float radius, float size);
void SpawnSmokeAuraParticles(const float* position, float radius, float size);
void SpawnEvasionAuraParticles(const float* position, float radius, float size);
void SpawnPulseAuraParticles(const float* position, int colourIndex, float radius, float size);
void SpawnElementAuraParticles(const float* position, int element, float radius, float size);
// One sprite flickering in while it moves to the target.
CBillboard* SpawnFlickerBall(const float* start, const float* target, std::uint32_t colour, float size,
                             double lifetime);
CBillboard* SpawnCrossTrail(const float* start, const float* target, std::uint32_t colour, float size,
                            double lifetime);
