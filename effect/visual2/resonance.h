// Resonance rings and short flashes. CResonance pulses seven rainbow-coloured rings and bands out
// of a point 0.09 s apart, each ring fading into the next colour of the cycle; it ends with the
// seventh, draws nothing itself (group 16) and owns nothing. Beside it a white ring that flickers
// three times and a short impact flash. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CResonance : public CFrameEffect {
public:
    // Registered with kind 5.
    CResonance(const float* position, float scale);
    bool Update(double dt) override;

    float m_position[3];
    float m_scale;
    std::int32_t m_colourIndex = 0;

private:
    void Pulse();
};

} // namespace efEffect

constexpr int kResonanceColours = 7;

// The resonance of the request with its two flashes and sounds (id 590).
void SpawnResonance(const EffectSpawnRequest& request);
// A white ring flickering three times.
void SpawnRingFlicker(const float* point, float size);
// Tube rings, hit flares, a burst, sparks of lightning and sounds, starting 0.1 s after `delay`.
void SpawnBurstFlash(const float* point, float scale, double delay);
// The colour with its alpha times the factor, rounded.
std::uint32_t ScaleAlpha(std::uint32_t colour, float factor);
