// Drains: a glowing head that leaves a beam trail and a drizzle of falling sparks while it flies
// from the one drained to the one who drains, leaving the start upward and steering onto the
// target within its first second (half a second at rate 2). The drain draws nothing itself
// (group 16); its beam is a registered effect of its own that the drain does not own, and the
// drain uses it only while it flies (the beam's head glow keeps it alive until then). Also the
// cloud of rising motes of the same ids. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CEffectBeam;

namespace efEffect {

struct DrainColours {
    std::uint32_t beam, head, spark;
};
extern const DrainColours kDrainBlue, kDrainMagenta, kDrainGreen;

class CDrain : public CFrameEffect {
public:
    // Draws the launch direction (a random direction turned upward by the size).
    CDrain(const float* start, const float* target, float size, double rate, const DrainColours& colours);
    bool Update(double dt) override;

    bool m_arrived = false;
    double m_fadeTime = 0.3;
    float m_head[3];
    float m_target[3];
    float m_launch[3];
    float m_size;
    CEffectBeam* m_beam = nullptr;
    double m_rate;
    DrainColours m_colours;

private:
    bool MakeBeam();
    void Spark();
};

} // namespace efEffect

// Three drains 0.1 s apart (size 0.3 x scale) with their sounds.
void SpawnDrainBlue(const float* start, const float* target, float scale);
void SpawnDrainMagenta(const float* start, const float* target, float scale);
void SpawnDrainBlueDelayed(const float* start, const float* target, float scale, double delay);
void SpawnDrainMagentaDelayed(const float* start, const float* target, float scale, double delay);
void SpawnDrainGreenDelayed(const float* start, const float* target, float scale, double delay);
// Six fast magenta drains from beside the caster (the request's param1 x yaw across, param2 up)
// back to it.
void SpawnDrainToCaster(const float* position, float scale, float yaw, float across, float up);

// 120 motes rising from a disc of radius scale; the colour's alpha is squared and taken at 60 %.
void SpawnRisingMotes(const float* position, std::uint32_t colour, float scale, int kind);
void SpawnRisingMotesDefault(const float* position, float scale);
