// The big explosion: at its first update six scrolling dome shells, a ground ring and three
// turning tubes in one of the palettes, optionally a bright flash, then wind-smoke puffs every
// 0.1 s until 0.75 s. It draws nothing itself (group 16) and owns nothing. Also the smaller
// blasts and ember bursts of the same ids. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

// The five colours of a palette: 1, 4, 5 and 7 have their own, every other value the default.
struct ExplosionPalette {
    std::uint32_t c[5];
};
ExplosionPalette ExplosionPaletteOf(int palette);

class CExplosion : public CFrameEffect {
public:
    CExplosion(const float* position, bool sounds, float flash, int palette, float scale);
    bool Update(double dt) override;

    float m_position[3];
    float m_scale;
    bool m_sounds;
    float m_flash;
    std::int32_t m_palette;
    bool m_started = false;

private:
    void Blast(const ExplosionPalette& p);
};

} // namespace efEffect

// A ring and two glows, then the explosion in palette 1 with its flash and sounds.
void SpawnExplosionBlast(const float* point, float scale);
void SpawnFireBurst(const float* point, float scale);
void SpawnFireBurstStreaks(const float* point, float scale);
// Twenty embers thrown out from the point (ten full, ten half size).
void SpawnEmberBurst(const float* point, float scale);
// Twenty smoke puffs at the point, each aged by start - 0.4 s (delayed while start < 0.4).
void SpawnSmokePuffCluster(const float* point, float size, double lifetime, double start);
