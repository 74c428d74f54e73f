// Lightning: a textured ribbon through up to 33 points along a smooth path from a start through
// a middle to an end point, displaced by random jitter drawn anew a few dozen times a second.
//   CEffectThunder  the path, the jitter and the ribbon (group 5; never ends by itself);
//   CLightningVolt  a bolt that flickers in place and fades out over its life;
//   CLightningRun   a short section of the bolt running from the start to the end;
//   CThunderBall    a controller (group 16) that keeps throwing short volts and sparks out of a
//                   centre until it has thrown 35 a second of its duration.
// Each registers itself when made; the engine owns it. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/effect.h"

struct D3DTexture;

constexpr int kThunderMaxSegments = 32;

class CEffectThunder : public CEffect {
public:
    // The word after the jitter is not read.
    CEffectThunder(const float* start, const float* middle, const float* end, float width, float jitter,
                   std::uint32_t unused, float rebuildInterval);
    ~CEffectThunder() override;
    bool Update(double dt) override;
    bool Draw() override;

    // Clamps the segments to 1..32, rebuilds the path when their number changed, draws new
    // jitter and slides the texture along the bolt. Returns true.
    bool Rebuild();

    std::int32_t m_builtSegments = -1;
    float m_path[kThunderMaxSegments + 1][3] = {};
    float m_bolt[kThunderMaxSegments + 1][3] = {};
    D3DTexture* m_texture = nullptr;
    float m_start[3], m_middle[3], m_end[3];
    float m_width;
    float m_jitter;
    std::int32_t m_segments = 0;
    double m_rebuildInterval;
    std::uint32_t m_bodyColor = 0xFFFFA0FFu;
    float m_uMin = 0, m_vMin = 0, m_uMax = 0.25f, m_vMax = 0.25f;
    std::int32_t m_firstVisible = 0, m_lastVisible = 0;
    bool m_taperEnds = false;
    std::uint32_t m_tipColor = 0xFF603EFAu;
    bool m_zEnable = true;

protected:
    // The rebuild of the update: when the step crossed a multiple of the interval.
    void RebuildOnInterval(double dt);
    // Jitter (0: a tenth of length x width) and segments (0: length / width / 5) of a bolt of
    // the given width through the three points, then the first build.
    void SetUpAutomatic(float width, float jitter, int segments);
};

class CLightningVolt : public CEffectThunder {
public:
    // The word after the width is not read. Jitter 0 and segments 0 are automatic.
    CLightningVolt(const float* start, const float* middle, const float* end, float width, std::uint32_t unused,
                   float jitter, int segments, double lifetime);
    bool Update(double dt) override;

    double m_lifetime;
};

class CLightningRun : public CEffectThunder {
public:
    CLightningRun(const float* start, const float* middle, const float* end, float width, float jitter, int segments,
                  double lifetime, float trail);
    bool Update(double dt) override;

    double m_lifetime;
    float m_trail;  // the visible length as a fraction of the bolt
};

// A run textured with the named texture, its ends tapered. The unused words are not read.
CLightningRun* CreateLightningRun(const wchar_t* texture, const float* start, const float* middle, const float* end,
                                  float width, std::uint32_t unused1, float jitter, int segments,
                                  std::uint32_t unused2, double lifetime, float trail);

class CThunderBall : public CEffect {
public:
    CThunderBall(const float* centre, float radius, float boltWidth, bool altColor, double duration);
    bool Update(double dt) override;

    double m_duration;
    float m_centre[3];
    float m_radius;
    float m_boltWidth;
    float m_unit;
    std::int32_t m_boltsThrown = 0;
    std::int32_t m_withSparks = 1;
    bool m_altColor;
};

CThunderBall* CreateThunderBall(const float* centre, float radius, float boltWidth, bool altColor, double duration);
