// A row of ice needles raised along a direction, one every 0.05 s: each needle is a pair of
// crystals that shoot up out of the ground and shatter into shards when their 0.5 s are over,
// with two glows, wind puffs, rings and a crackle. The row holds its three textures while it
// lives and plays its two closing sounds once, when the first needle's life is over. It draws
// nothing itself. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CIceNeedle2 : public CFrameEffect {
public:
    // Needle i stands 1.5 x reach x i along the direction.
    CIceNeedle2(const float* position, const float* direction, int count, float reach);
    bool Update(double dt) override;

    double m_lifetime = 0.5;
    double m_period = 0.05;
    EffectResources m_resources;
    float m_position[3];
    float m_direction[3];
    float m_reach;
    std::int32_t m_spawned = 0;
    std::int32_t m_count;
    bool m_closed = false;

private:
    void Needle(std::uint64_t tick);
};

} // namespace efEffect

// The most needles a row counted from a request's scale makes.
constexpr int kIceRowCap = 64;
