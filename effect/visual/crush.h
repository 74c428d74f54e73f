// The crushing rock and the critical hit.
//   CCrush        a rock model that rises out of the ground in 0.15 s, throws dust when it lands,
//                 bursts with a ring and more dust 0.8 s later while its break animation starts,
//                 and fades out a second after that; it draws its model itself (group 0). Its
//                 creator loads the model into m_model; without one it ends at its first update
//                 (the rings and dust columns of its construction still play).
//   CCriticalHit  two camera-facing slashes 0.14 s apart, each with a flash and a spray of
//                 balls (group 16); it ends with the second slash.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/effect_frame.h"

class D3DObject;

namespace efEffect {

class CCrush : public CFrameEffect {
public:
    // position: the foot of the rock; size: width, height, depth.
    CCrush(const float* position, const float* size);
    ~CCrush() override;
    bool Update(double dt) override;
    bool Draw() override;

    EffectResources m_resources;
    double m_animationTime = 0.0;
    double m_riseTime = 0.15;
    float m_position[3];
    float m_size[3];
    float m_yaw;
    float m_riseDepth;
    std::uint8_t m_landed = 0;
    std::uint8_t m_burst = 0;
    D3DObject* m_model = nullptr;

private:
    // Dust balls thrown from around the rock's foot: `spread` widens their start circle, `rise`
    // is the least upward speed.
    void Dust(int count, bool spread, float rise) const;
};

class CCriticalHit : public CFrameEffect {
public:
    CCriticalHit(const float* position, std::uint32_t slashColour, std::uint32_t flashColour, float size);
    bool Update(double dt) override;

    EffectResources m_resources;
    float m_position[3];
    float m_size;
    std::uint32_t m_slashColour;
    std::uint32_t m_flashColour;
    std::int32_t m_slashes = 0;

private:
    void Slash();
};

} // namespace efEffect

// The spawner's rock: position lowered by c and sized (2c, 4c, 2c) with c = 1.25 scale / 12, its
// model "crush_break" loaded (a failed load leaves it without).
efEffect::CCrush* SpawnCrush(const float* position, float scale);
// 24 balls sprayed out from the point in the colour's RGB.
void SpawnBallSpray(const float* position, std::uint32_t colour, float size);
