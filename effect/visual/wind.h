// Wind effects built from the wind builders:
//   CTornado      a standing tornado: a spiral of swirls climbing two turns from the ground up,
//                 with wind puffs swelling out of the middle (group 16, draws nothing);
//   CMoveTornado  a wind column of 120 swirls made at once that may drift along x, carried by an
//                 undrawn billboard that gives the column's screen rectangle and its life (group 5);
//   CWindSonic    a sonic gust: puffs collapse into a point, then a burst, two ring pulses and an
//                 optional trail of spinning wind (group 16);
// with the drifting swirl and its tween. Everything they make lives on by itself.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/resources.h"
#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CTornado : public CFrameEffect {
public:
    CTornado(const float* position, float radius, float height);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_rate = 1.5;
    float m_position[3];  // the foot
    float m_centre[3];
    float m_radius, m_height;
    std::int32_t m_swirlsMade = 0;
    std::int32_t m_swirlTotal;

private:
    void Swirl();
};

class CMoveTornado : public CFrameEffect {
public:
    CMoveTornado(const float* position, float drift, float size, std::uint32_t reserved, float speed, double startTime);
    ~CMoveTornado() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    float m_size;
    std::uint32_t m_colour = 0xA06464C8u;
    CBillboard* m_carrier = nullptr;  // owned, never drawn
};

class CWindSonic : public CFrameEffect {
public:
    CWindSonic(const float* position, float size, std::uint32_t reserved, bool trail, float alpha, double startDelay);
    bool Update(double dt) override;

    EffectResources m_resources;
    double m_baseTime = 0.3;
    float m_position[3];
    float m_size;
    std::int32_t m_puffsMade = 0;
    std::int32_t m_phase = 0;
    std::int32_t m_alpha;  // 0..255
    bool m_trail;
    bool m_extraSound;

private:
    void Burst();
    void Pulse();
    void Trail();
    // The alpha scaled to `of` 255ths, over the colour's RGB.
    std::uint32_t Tint(std::uint32_t rgb, std::uint32_t of) const;
};

} // namespace efEffect

// The position tween of drifting swirls: one turn of p1.x..p2.x about the start at radius
// p1.z..p2.z in the x-z plane, slid p1.y..p2.y along x; never finishes.
bool TweenOrbitDrift(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
// One swirl of a moving tornado; false when it was refused.
bool SpawnDriftWind(const float* position, float startSize, float endSize, float radius, float startAngle,
                    float drift, double lifetime);
// A gust of 1.3 x the size, without and with its trail (the trail adds two sounds).
efEffect::CWindSonic* SpawnWindSonic(const float* position, float size);
efEffect::CWindSonic* SpawnWindSonicTrail(const float* position, float size);
