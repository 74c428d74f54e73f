// The quil strike, growing tubes and the tube burst. CQuilStrike drops the field model
// "effect\obj033" from 25 units above a point, squashes it like jelly when it lands (with smoke,
// two flat rings and sounds), holds it and fades it out over 1.5 s; the field scene draws the
// model (group 16). Without its model it ends at its first update. It owns its model holder,
// released with it. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/field_model.h"
#include "effect/visual2/effect_frame.h"

class CEffectModel;
struct EffectSpawnRequest;

namespace efEffect {

class CQuilStrike : public CFrameEffect {
public:
    // Registered at the end of the slot table (kind 5), at the request's point, turned by its
    // facing plus a half turn.
    explicit CQuilStrike(const EffectSpawnRequest& request);
    bool Update(double dt) override;

    EffectFieldModel m_model;
    double m_fall = 0.5, m_hold = 0.5, m_fade = 0.5;
    float m_modelScale;
    float m_scale;
    float m_position[3];
    float m_drop = 25.0f;
    float m_angle;

private:
    void Place(float height, const float* scaling);
};

} // namespace efEffect

// One "effect01" tube of the colour in a render group that swells to w wide while its height rises
// to h at mid-life and sinks back; `delay` seconds late. Without a mesh it is returned bare.
CEffectModel* SpawnGrowingTube(const float* point, std::uint32_t colour, float width, float height, float top,
                               int group, double lifetime, double delay);
// Four growing tubes, a burst of drops and six ground rings: a splash.
void SpawnTubeBurst(const float* point, float size, double delay);
