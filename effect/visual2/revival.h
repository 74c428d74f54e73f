// Revival and fortune light columns: a pair of counter-scrolling vertical light columns over the
// target and small crosses that drop around it while spinning and twinkling. The revival adds
// cross-circle bursts and rising smoke and ends with its tenth smoke pair; the fortune is a short,
// smaller, two-coloured variant that makes crosses for 0.4 s and ends 0.4 s after its columns.
// Also a one-shot burst of crosses thrown toward the viewer. Both classes draw nothing themselves
// (group 16) and own nothing. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CRevival : public CFrameEffect {
public:
    CRevival(float size, const float* point, int burstCount, float ringSize, bool bright);
    bool Update(double dt) override;

    float m_point[3];
    float m_size;
    std::int32_t m_smokes = 0;
    std::int32_t m_bursts;
    float m_ringSize;
    bool m_bright;
};

class CFortune : public CFrameEffect {
public:
    CFortune(float size, const float* point, std::uint32_t colourA, std::uint32_t colourB, double columnLifetime);
    bool Update(double dt) override;

    double m_columnLifetime;
    float m_point[3];
    float m_size;
    std::uint32_t m_colourA, m_colourB;
    float m_brightA[4], m_brightB[4];
    bool m_started = false;
    // When the columns were made; the fortune ends 0.4 s after.
    double m_columnsAt = 0.0;
};

} // namespace efEffect

// Three fortunes 0.3 s apart in their colour pairs (column lifetime 0.8).
void SpawnFortuneTrio(const float* point, float scale);
// A ring, a cross circle and 32 after-imaged crosses thrown out toward the viewer.
void SpawnCrossSparkBurst(const float* point, float scale);
