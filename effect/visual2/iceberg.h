// The iceberg: the field model "ice04" rises at a point, frost rings and ice shards gather round
// it for almost seven seconds, and at the end it bursts toward the camera in a spray of ice chunks
// and glittering shards. It draws nothing itself (group 16); the field scene draws its model. It
// holds the effect camera while it lives and owns its model holder. Without its model it ends at
// its first update. Its destructor gives the camera back and, unless the engine is releasing
// everything, fades the field back to its normal look. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/field_model.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CIceberg : public CFrameEffect {
public:
    CIceberg(const float* position, const float* size, float scale);
    ~CIceberg() override;
    bool Update(double dt) override;

    EffectFieldModel m_model;
    float m_position[3];
    float m_scale;   // k
    float m_spread;  // W, 70 x size.x
    float m_height;  // H, 60 x size.y
    std::int32_t m_spare = 0;

private:
    void Rise() const;
    void Frost(double at) const;
    void Crown() const;
    void Burst() const;
    void Sparkle(double prev, std::uint64_t i) const;
};

} // namespace efEffect

// The iceberg of the request (id 429): sized (0.7, 0.25, 0.7) x scale, k = 0.35 x scale.
efEffect::CIceberg* SpawnIceberg(const float* point, float scale);
