// Effects built around a "galaxy" of four stacked swirl billboards fed by particles streaming
// into its centre:
//   CGalaxyBall  the large ball of SpawnGalaxyBall, twelve units above the spawn point: it puts
//                up its swirl layers and throws lightning from the ball until shortly before its
//                end (group 16);
//   CEnergyBall  a small endless galaxy its owner carries about, in one of the colour sets;
//   CMagma       an endless lava spring carried the same way.
// The last two are made unregistered (group 5, nothing drawn themselves) for their owner, who
// registers, moves (SetPosition) and deletes them; their other setters do nothing. Also the
// tweens that complete at a fraction of the lifetime. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/tween.h"
#include "effect/visual2/point_effect.h"

namespace efEffect {

class CGalaxyBall : public CFrameEffect {
public:
    CGalaxyBall(double duration, const float* centre, float radius, bool variant);
    bool Update(double dt) override;

    double m_duration;
    float m_centre[3];
    float m_radius;
    float m_growFraction = 0.6f;
    float m_fadeEnd = 0.98f;
    bool m_variant;
};

// The carried galaxies: only the position follows the owner.
class CCarriedPoint : public CPointEffect {
public:
    CCarriedPoint(const float* position, float scale);
    void SetScale(float scale) override;
    void SetColor(std::uint32_t argb) override;
    void SetAlpha(int alpha) override;
};

class CEnergyBall : public CCarriedPoint {
public:
    CEnergyBall(const float* position, float scale, int colourSet);
    bool Update(double dt) override;

    std::int32_t m_colourSet;
};

class CMagma : public CCarriedPoint {
public:
    CMagma(const float* position, float scale);
    bool Update(double dt) override;
};

} // namespace efEffect

// The galaxy ball (variant: the blue colours) with its ground glow, tubes, gathering lines and,
// at 0.9 of its duration, a ring of sixteen lightning strikes around the spawn point.
void SpawnGalaxyBall(const float* point, bool variant, float scale, double duration);
// start + (target - start) min(1, ease(t / (f T))) with f the first float of the second block:
// it completes at the fraction f of the lifetime and holds.
bool TweenVec2LerpFraction(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
bool TweenScalarLerpFraction(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
