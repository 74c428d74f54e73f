// The catastrophe and tempest stone storms: long area effects that fill the field with rising space
// stones. CCatastrophe bursts stones out of a wide disc with ground eruptions and explosions for
// 7.5 s; CTempest shows the field model "eftest_tornad" coming into view from the bottom up,
// strikes lightning down it and raises stones in a ring round it for 7 s (without its model it ends
// at its first update). Both draw nothing themselves (group 16), hold the effect camera while they
// live and, unless the engine is releasing everything, fade the field back to full brightness when
// they end. The catastrophe owns its preloaded explosion texture, the tempest its model holder.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/field_model.h"
#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CCatastrophe : public CFrameEffect {
public:
    CCatastrophe(const float* position, float scale);
    ~CCatastrophe() override;
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_scale;
    std::int32_t m_eruptions = 0;

private:
    void Stone() const;
    void Eruption();
};

class CTempest : public CFrameEffect {
public:
    CTempest(const float* position, float scale);
    ~CTempest() override;
    bool Update(double dt) override;

    EffectFieldModel m_model;
    float m_position[3];
    float m_scale;
    float m_radius = 0.0f;
    float m_height = 0.0f;

private:
    void Strike() const;
    void Stone() const;
};

} // namespace efEffect

// A rising space stone (either model by a random bit) and its sound (another bit).
void SpawnSpaceStone(double lifetime, const float* scale, const float* start, float rise, float spin);
