// The capture circle: two counter-turning rings on the ground under a target and sixty motes and
// sixty streaks of light pulled into a ring around it, twice, in one of seven colours. CHokaku is
// a ring that spawns a turning ring image every 0.1 s until its duration; it draws nothing itself
// (group 16) and owns nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CHokaku : public CFrameEffect {
public:
    CHokaku(const float* position, std::uint32_t colour, float spin, double duration, float scale);
    bool Update(double dt) override;

    double m_duration;
    float m_position[3];
    float m_scale;
    std::uint32_t m_colour;
    float m_spin;
};

} // namespace efEffect

// Sixty motes falling into and sixty streaks flying onto a ring of radius about s round the point,
// 0.01 s apart from `delay` on.
void SpawnCaptureRing(const float* point, std::uint32_t colour, float scale, double delay);
// The colour of a variant 1 to 7 (grey for any other).
std::uint32_t CaptureColour(std::int32_t variant);
// The capture of the request (id 613).
void SpawnCapture(const EffectSpawnRequest& request);
