// The cure of a status ailment: for a short moment (0.7 / 1.7 s) small white or tinted crosses and
// glow balls appear around the target, rise, spin three turns and fade with short after-images.
// A spread above 1 lays them over a disc of that radius, three times as many. It draws nothing
// itself (group 16) and holds its two textures while it lives. Also the shower of glowing
// streaks that comes before a widened cure. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CCureBadStatus : public CFrameEffect {
public:
    CCureBadStatus(float size, const float* point, std::uint32_t colour, float spread);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_point[3];
    float m_quarter;
    float m_spread;
    std::uint32_t m_colour;
    // Any red, green or blue bits: the sparkles are drawn in kind 5, else kind 2.
    bool m_tinted;

private:
    void Sparkle(const wchar_t* texture, float size, double lifetime);
};

} // namespace efEffect

void SpawnCureBadStatus(const float* point, float scale);
// Sixty streaks falling onto a disc of radius scale, then a cure spread over it 0.6 s later.
void SpawnCureShower(const float* point, float scale);
