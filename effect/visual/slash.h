// Poison bubbles, flares and slash skills.
//   CBubblePoison   sprays animated poison bubbles from a point along a direction for a second,
//                   ten every 0.1 s (group 16);
//   CFlareBurst     an invisible body whose only use is its screen rectangle; it is not
//                   registered: its owner steps it (it ages only while its update mask matches)
//                   and deletes it;
//   CTessalySkill1  three thin slash flashes 0.04 s apart, each opening from a short upright
//                   stroke into a long flat line (group 16);
// with the builders of streak rings, ice chips, flare fans, blood and slash hits. Game thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CHitThrust2;

class CBubblePoison : public CFrameEffect {
public:
    CBubblePoison(const float* position, const float* direction, std::uint32_t colour, float reach);
    bool Update(double dt) override;

    float m_position[3];
    float m_direction[3];
    float m_reach;
    std::uint32_t m_colour;
    float m_rotation[16];  // row-major; turns the y axis onto the direction
};

class CFlareBurst : public CFrameEffect {
public:
    CFlareBurst(const float* position, float pivotFactor, float scale, double life, double startTime);
    ~CFlareBurst() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;
};

class CTessalySkill1 : public CFrameEffect {
public:
    CTessalySkill1(const float* position, float width, std::uint32_t colour, float angle);
    bool Update(double dt) override;

    float m_position[3];
    float m_width;
    std::uint32_t m_colour;
    float m_angle;
    std::uint32_t m_flashCount = 0;
};

} // namespace efEffect

// 24 white streaks around the request's point, with sounds.
void SpawnRadialStreaks(const EffectSpawnRequest& request);
// 12 ice chips thrown up and out, the radial streaks and a thrust along the yaw, which it returns.
efEffect::CHitThrust2* SpawnIceChipThrust(const EffectSpawnRequest& request);
// 20 flares unfolding 0.05 s apart below the point, and two glows.
void SpawnFlareFan(const EffectSpawnRequest& request);
// A central blood splash at once and 24 drops from 0.28 s.
void SpawnBloodBurst(const float* position, float scale);
void SpawnBloodBlot(const float* position, float scale);
void SpawnSlashFlash(const float* position, float angle);
void SpawnSlashHitCore(const float* position, bool variant, float size, float width, float angle);
// Size exactly 0 means 6 (small) or 12 (large); any other size is used as given.
void SpawnSlashHitSmall(const float* position, bool variant, float size);
void SpawnSlashHitLarge(const float* position, bool variant, float size);
