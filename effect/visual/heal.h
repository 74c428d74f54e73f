// Heals and enchantments.
//   CHeal           for 0.7 s two streams of sparkles wind upward around a point as a narrowing
//                   double helix; the cross variant ends in a burst of 32 crosses and then, for
//                   its flash count, two cross-circle flashes every 0.05 s (group 16);
//   CSimpleHeal     a 0.4 s shower of blinking crosses with pairs of cross-circle flashes; the
//                   spawner builds it in place and hands it over for its caller to register;
//   CEffectEnchant  coloured motes thrown up and out around a point every 0.05 s without end;
//                   its owner registers, moves and releases it (group 5);
// with the mote, star flash and gathering builders. SetAlpha with 0 ends a heal at its next
// update. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CHeal : public CFrameEffect {
public:
    CHeal(const float* position, std::uint32_t colour, int flashCount, bool cross, float spiralSize, float size);
    void SetPosition(const float* position) override;
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    EffectResources m_resources;
    std::int32_t m_mode = 0;  // 0: helix, 1: flashes
    float m_position[3];
    float m_spiralSize;
    float m_size;
    std::uint32_t m_color;
    std::uint32_t m_rgb;
    std::int32_t m_alpha;
    std::uint8_t m_sounds = 1;
    std::int32_t m_flashCount;
    std::int32_t m_flashes = 0;
    std::uint8_t m_cross;
    std::uint8_t m_hidden = 0;

private:
    void Helix(double ts);
    void Burst();
};

class CSimpleHeal : public CFrameEffect {
public:
    // What the spawner sets when it builds one in place, and how it registers.
    CSimpleHeal(const float* position, float size, std::uint32_t rgb, int alpha, int flashCount, int registerKind);
    void SetPosition(const float* position) override;
    void SetAlpha(int alpha) override;
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    std::uint32_t m_rgb;
    std::int32_t m_alpha;
    std::int32_t m_flashCount;
    std::int32_t m_flashes = 0;
    std::uint8_t m_hidden = 0;
};

class CEffectEnchant : public CFrameEffect {
public:
    // Not registered: its owner registers it.
    CEffectEnchant(const float* position, std::uint32_t colour, float size);
    void SetPosition(const float* position) override;
    bool Update(double dt) override;

    float m_position[3];
    float m_size;
    std::uint32_t m_color;
};

// sqrt(t / 0.15) over the first 15 %, 1 until 60 %, then down to 0 at the end.
float EaseRiseHoldFall(double t);

} // namespace efEffect

// The seven colours a mote without colour takes in turn, and which comes next (program-wide;
// the test reset clears it).
extern const std::uint32_t g_enchantPalette[7];
extern int g_enchantPaletteIndex;

// One mote thrown up and out around the point; an RGB of 0 takes the palette's next colour.
void SpawnBallPrimitives(const float* position, std::uint32_t colour, float spread, float size);
// A one-second star flash: a cross, two crossed shines, a circle and a ring, with a sound.
void SpawnCrossShine(const float* position, std::uint32_t colour, float size);
// A gathering of power: three pairs of circle flashes and three concentrating streams coloured
// by type 1..6 (others: white).
void SpawnConcentrateRing(const float* position, int type);
