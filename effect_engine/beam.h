// Beams: a textured ribbon along a trail of recent points. The owner (an arrow, a flying bolt, a
// sweeping ray) appends its position every frame; each point ages and either fades (fade by age)
// or narrows, and the texture stretches along the trail by distance. Billboards in m_heads are
// drawn at the newest point, each a second time smaller and brighter.
//
// The beam registers itself (group 5) and ends once every point has aged past its life and no
// head is left; owners often keep it (EFFECT_KEEP) and drive it themselves. It owns its heads and
// its texture reference. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/effect.h"

class CBillboard;
struct D3DTexture;

constexpr int kBeamMaxPoints = 129;

class CEffectBeam : public CEffect {
public:
    CEffectBeam(std::uint32_t colour, bool fadeByAge, float width, float drift, double pointLife);
    ~CEffectBeam() override;
    bool Update(double dt) override;
    bool Draw() override;

    // Appends the newest point (the oldest of a full trail is dropped).
    void AddPoint(const float* point);
    // Moves the newest point.
    void SetLastPoint(const float* point);

    // The frame's ribbon as Draw issues it: triangle strips of screen-space vertices
    // (kBillboardFVF, two a point), split where a point is off the view; `last` marks the final
    // strip, which is drawn under the beam's depth flag.
    using RibbonSink = void (*)(void* user, const void* vertices, int points, bool last);
    void BuildRibbon(RibbonSink sink, void* user) const;
    // Puts each head on the newest point and hands it over twice: as it is, then as its brighter
    // core (three quarters of the size, drawn with the colour times four); the size is put back
    // after.
    using HeadSink = void (*)(void* user, CBillboard& head, bool core);
    void WalkHeads(HeadSink sink, void* user);

    bool m_allExpired = false;
    std::int32_t m_lastIndex = -1;
    double m_ages[kBeamMaxPoints] = {};
    float m_points[kBeamMaxPoints][3] = {};
    std::uint32_t m_color;
    float m_v[kBeamMaxPoints] = {};
    std::vector<CBillboard*> m_heads;
    D3DTexture* m_texture = nullptr;
    float m_uMin = 0, m_uMax = 1;
    float m_width;
    double m_pointLife;
    float m_drift;
    bool m_fadeByAge;
    bool m_zEnable = true;

private:
    // v of the point at index i from the one before it.
    float NextV(int i, const float* point) const;
};
