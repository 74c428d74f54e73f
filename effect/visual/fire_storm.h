// The fire storm and its parts:
//   CSpFire       a fire bolt: an undrawn head flies from a point at a distance and angle onto its
//                 target, trailed by an after-image smoke billboard and smoke sparks (group 16);
//   CSpecialFire  a 3.2 s storm: bolts rain for 1.6 s, impacts land from 0.8 s to 2.0 s
//                 (every second one with stones); when it goes it starts a field fade back to full
//                 brightness (group 16);
// with one fire impact and a burst of thrown debris. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/resources.h"
#include "effect/visual/fire.h"

struct EffectSpawnRequest;

namespace efEffect {

class CSpFire : public CFireHeadEffect {
public:
    // The target's third coordinate is lowered by 1; the bolt starts `distance` away along
    // (sin angle, cos angle, 0).
    CSpFire(double flightTime, const float* target, float size, float angle, float distance);
};

class CSpecialFire : public CFrameEffect {
public:
    CSpecialFire(const float* position, float angle);
    ~CSpecialFire() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_held = nullptr;  // owned; measures the screen area only
    EffectResources m_resources;
    float m_position[3];
    float m_angle;
    std::int32_t m_count = 0;

private:
    void Impact();
};

} // namespace efEffect

// The storm under the camera's look-at point (6 below it) at the request's depth less 1.
efEffect::CSpecialFire* SpawnSpecialFire(const EffectSpawnRequest& request);
// A flame pillar, a ring and either eight thrown sparks or two handfuls of stones and an
// explosion; returns 1.
int SpawnFireImpact(const float* position, bool stones, bool depthTest, double lifetime, float size, float spread);
// `count` debris billboards thrown up with gravity; true (also for a count of 0).
bool SpawnDebrisBurst(const wchar_t* texture, const float* position, float reach, float lift, float size,
                      std::uint32_t colour, int kind, int count, bool depthTest, double startDelay);
