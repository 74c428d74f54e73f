// Ice that bursts from the ground and ice storms:
//   CIceNeedle   clusters of five needle models that burst out of the ground one step every
//                0.18 s (the first at once), each step larger, and shatter when they end;
//   CIceSpecial  the screen area of a column of eighteen needles stacked upward;
//   CBlizzard    wind streaks and snow flakes around a point, with an optional ring;
// with their builders, the needles' shatter hook and a one-shot frost vortex. What they show are
// model effects and billboards that register themselves; the classes keep undrawn bodies whose
// only use is the screen rectangle they report. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/resources.h"
#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

class CEffectModel;
struct EffectSpawnRequest;

namespace efEffect {

class CIceNeedle : public CFrameEffect {
public:
    // With the register flag the needle takes a slot at once (kind 5); else its receiver does.
    CIceNeedle(const float* position, int stepCount, bool registerNow, double startTime, float directionX, float size);
    ~CIceNeedle() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    double m_needleLife = 0.8;
    double m_stepInterval = 0.18;
    EffectResources m_resources;
    float m_position[3];
    float m_directionX;
    float m_axis[3];
    float m_size;
    std::int32_t m_stepsDone = 0;
    std::int32_t m_stepCount;
    std::vector<CBillboard*> m_bodies;  // owned; ended ones are nulled

private:
    void Step();
};

class CIceSpecial : public CFrameEffect {
public:
    CIceSpecial(const float* top, float height, float halfWidth, double startTime);
    ~CIceSpecial() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    double m_lifetime = 1.2;
    float m_top[3];
    float m_height, m_halfWidth;
    std::vector<CBillboard*> m_bodies;
};

class CBlizzard : public CFrameEffect {
public:
    // With the register flag: group 16, registered at once, no body (its lifetime decides);
    // else group 5, unregistered, with a body of that life.
    CBlizzard(const float* position, bool registerNow, bool noRing, double lifetime, double startTime, float ringSize,
              float radius);
    ~CBlizzard() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_body = nullptr;  // owned
    double m_lifetime;
    float m_position[3];
    float m_ringSize, m_radius;

private:
    void Streaks(std::uint64_t count);
    void Flakes(std::uint64_t count);
};

} // namespace efEffect

// The end hook of every needle model: shards, cross trails and ice splinters; false.
bool ShatterIceNeedle(CEffectModel& model);
// An unregistered needle from the request: |trunc(param1)| steps, against the yaw for a negative
// param1, of the request's scale.
efEffect::CIceNeedle* SpawnIceNeedle(const EffectSpawnRequest& request);
// Eighteen registered needles in six levels and the unregistered CIceSpecial over them.
efEffect::CIceSpecial* SpawnIceSpecial(const EffectSpawnRequest& request);
// Registered blizzards of 3 s: two with rings; four with rings; four without rings or sounds.
void SpawnBlizzard(const float* position, float scale);
void SpawnBlizzardPair(const float* position, float scale);
void SpawnBlizzardQuiet(const float* position, float scale);
// Ten shrinking rings, six arms of smoke spiralling in and 25 glints.
void SpawnFrostVortex(const float* position, float scale);
// The smoke's motion: start angle p1.x, radius p1.y and rise p1.z; two turns inward and up.
bool TweenFrostVortex(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);
