// The curse rain: for two seconds black streaks fall slantwise into a disc of radius 22 around a
// point, 350 a second, and where each lands it leaves dark ripples, bouncing droplets and short
// dark tubes. CCurseRain only emits drops (group 16) and ends with its 700th; it owns nothing.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CCurseRain : public CFrameEffect {
public:
    // Registered with kind 5 at the request's point and scale.
    explicit CCurseRain(const EffectSpawnRequest& request);
    bool Update(double dt) override;

    float m_position[3];
    float m_scale;
    std::int32_t m_drops = 0;
};

} // namespace efEffect

constexpr int kCurseRainDrops = 700;

// One drop landing at the point after falling `fall` units along the slant (radians in the x-y
// plane) over its lifetime, `delay` seconds late, sized by `size`: a streak, six ripples, four
// droplets and four dark tubes.
void SpawnCurseRainDrop(double lifetime, double delay, const float* landing, float fall, float size, float slant);
// The rain with its sounds (id 426).
void SpawnCurseRain(const EffectSpawnRequest& request);
