// The railgun: a long horizontal energy beam shot from a point towards its facing side, throwing
// rings and spinning tube models along it during the first 90 % of its life (group 16,
// registered; an undrawn body gives its life and screen rectangle). With the trail pieces an
// arrow throws while it flies. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

class CEffectModel;
class CPrimitive;
struct EffectSpawnRequest;

namespace efEffect {

class CRailgun : public CFrameEffect {
public:
    // The sign of the direction is the facing (+x for 0 and above).
    CRailgun(const float* start, float size, std::uint8_t type, double lifetime, float direction, float length);
    ~CRailgun() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;
    double m_lifetime;
    float m_start[3];
    float m_direction;
    float m_length, m_size;
    std::uint8_t m_type;
    std::uint8_t m_second = 0;

private:
    void Wave();
};

// A ramp up over the first 5 % and down over the last 10 %, 1 between.
float EaseRailRamp(double t);

} // namespace efEffect

// Sounds, two flashes, waves of sparks (param1 seconds, at least one wave) and the railgun,
// which it returns.
efEffect::CRailgun* SpawnRailgun(const EffectSpawnRequest& request);
// One spark streak thrown outward and back along the arrow's direction (colour 0..1 floats).
CPrimitive* SpawnArrowSpark(const float* position, const float* direction, float r, float g, float b, float spread,
                            float size);
// One ring model widening along the arrow's direction.
CEffectModel* SpawnArrowRing(const float* position, const float* direction, float r, float g, float b, float a,
                             float size);
