// Ice crystals and falling stones. Every ice effect here is made of one recipe, the ice crystal:
// a faceted model that grows out of the ground, glints with a sliding texture and shatters into
// triangle shards and sparkles when its life ends (its end hook is ShatterIceCrystal).
//   CGlaciation  25 crystals fanning out from one point within the first 0.25 s, all shattering
//                at its duration (group 5; an undrawn billboard measures its screen area);
//   CIce         a line of crystals in three lanes along a direction, six steps 0.01 s apart
//                (group 16);
//   CCatasStone  moves a field model (a stone) up or down on a squared time curve while it
//                spins (group 16; the field renderer draws the model);
// with the builders that place crystals in fixed patterns. The glaciation axis table is filled by
// the first glaciation of the run and kept (ResetGlaciationAxes empties it for tests).
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/field_model.h"
#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

class CEffectModel;
struct EffectSpawnRequest;

// sqrt(t / 0.15) then 1: a crystal's rise.
float EaseRiseSqrt15(double t);
// (2t)^2 over the first half, then 1: a falling crystal lands at half its life.
float EaseSquareHalf(double t);

// The 25 crystal axes of glaciations, and whether they have been filled.
extern float g_glaciationAxes[25][3];
extern bool g_glaciationAxesFilled;
void ResetGlaciationAxes();

namespace efEffect {

class CGlaciation : public CFrameEffect {
public:
    CGlaciation(const float* position, float size, double duration, double startDelay);
    ~CGlaciation() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_held = nullptr;  // owned
    EffectResources m_resources;
    double m_duration;
    float m_position[3];
    float m_size;
    std::int32_t m_count = 0;
    std::uint8_t m_impactSounds = 1;

private:
    void Crystal();
};

class CIce : public CFrameEffect {
public:
    CIce(const float* start, const float* direction, float size, float step);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_start[3];
    float m_direction[3];
    float m_side[3];
    float m_size;
    float m_step;
    std::int32_t m_steps = 0;
    std::int32_t m_count = 0;

private:
    void Step();
};

class CCatasStone : public CFrameEffect {
public:
    CCatasStone(double duration, const wchar_t* modelName, const float* scale, const float* start, float fall,
                float spinSpeed);
    bool Update(double dt) override;

    EffectFieldModel m_model;
    double m_duration;
    float m_start[3];
    float m_position[3];
    float m_scale[3];
    float m_fall;
    float m_spin0;
    float m_spin;
    float m_spinSpeed;

private:
    void Place();
};

} // namespace efEffect

bool ShatterIceCrystal(CEffectModel& crystal);
// A glaciation at the request's point (third coordinate lowered by 1) of its scale, 1.3 s.
efEffect::CGlaciation* SpawnGlaciation(const EffectSpawnRequest& request);
efEffect::CIce* SpawnIce(const float* position, float angle, float size, float step);
CEffectModel* SpawnIceCrystal(const float* position, const float* direction, float size);
// Up to nine crystals (count above 9 takes 9) in a fixed pattern over the area.
void SpawnIceCluster(const float* position, int count, float area, int loud);
void SpawnIceFall(const float* position, float area, int loud);
void SpawnIceSprout(const float* position, float size);
