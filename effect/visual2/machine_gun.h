// One shot of a rapid-fire weapon: a muzzle flash, sparks and a glow at once, and the shot
// itself, whose bullet glow flies along the facing while an undrawn streak grows from the muzzle;
// the streak's area (the half nearer the muzzle, a fifth off its top and bottom) is what the shot
// reports as its screen rectangle. The shot is handed back unregistered: its owner registers it,
// keeps it and deletes it. Game thread only.
#pragma once

#include <vector>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CMachineGun : public CFrameEffect {
public:
    // start: the first elapsed time (negative: a delay). The streak extends to +x for a
    // direction >= 0, else to -x.
    CMachineGun(const float* position, float length, double duration, double start, float direction, float height);
    ~CMachineGun() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    double m_duration;
    float m_direction;
    CBillboard* m_streak = nullptr;  // owned, never registered nor drawn
};

} // namespace efEffect

// The flashes, sparks and glow at the request's point and the shot (length param1, its start
// time, facing by the sign of the yaw), which the caller registers.
efEffect::CMachineGun* SpawnMachineGunShot(const EffectSpawnRequest& request);
