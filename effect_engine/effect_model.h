// Model effects: a C3DModel placed in the world, whose position, scale, angle, row colours, alpha
// and texture rectangle are animated by tween slots over its lifetime. The creator builds the
// mesh, sets the gradient, loads the texture and fills the slots after construction.
//
// The effect registers itself (at the end of the table for groups 1 and 2); it ends when its
// lifetime is over unless its end hook keeps it. It owns its model and its texture reference.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/effect.h"
#include "effect_engine/effect_mesh.h"
#include "effect_engine/tween.h"

struct D3DTexture;

struct EffectModelParams {
    float position[3];
    float scale[3];
    float angle;
    std::uint32_t firstColor;
    std::uint32_t lastColor;
    float uv[4];  // u min, v min, u max, v max
};

enum EffectModelTween : int {
    kModelTweenPosition,
    kModelTweenScale,
    kModelTweenAngle,
    kModelTweenUV,
    kModelTweenFirstColor,
    kModelTweenLastColor,
    kModelTweenAlpha,
    kModelTweenCount
};

class CEffectModel : public CEffect {
public:
    CEffectModel(const EffectModelParams* params, int group, double lifetime);
    ~CEffectModel() override;
    bool Update(double dt) override;
    bool Draw() override;
    // As Draw, its states held in the walk's run for the tube after it.
    bool DrawInWalk() override;

    // Scale, the rotation (about the axis, or aimed along it, then turned to the viewer when
    // asked) and the position.
    D3DMATRIX BuildWorldMatrix() const;
    // The texture transform of its two-component coordinates: the texture rectangle m_uv.
    D3DMATRIX BuildUVMatrix() const;

    EffectModelParams m_start;
    double m_lifetime;
    C3DModel m_model;
    D3DTexture* m_texture = nullptr;
    float m_position[3];
    float m_scale[3];
    float m_axis[3] = {0, 1, 0};
    float m_angle;
    std::uint32_t m_firstColor, m_lastColor;
    float m_uv[4];
    EaseFn m_colorEase = EaseLinear;
    EaseFn m_alphaEase = EaseLinear;
    bool m_faceCamera = false;
    bool m_aim = false;
    bool m_cull = false;
    bool m_zEnable = true;
    bool m_clip = false;
    float m_clipPlane[4] = {0, 0, 0, 0};
    std::int32_t m_addressMode = D3DTADDRESS_WRAP;
    // Asked once the lifetime is over; its answer is the update's (null: the effect ends).
    bool (*m_endHook)(CEffectModel& model) = nullptr;
    std::int32_t m_hookValue = 0;
    TweenSlot m_tweens[kModelTweenCount];

private:
    // The draw, its states under guards of its own or held in the walk's run.
    bool DrawModel(bool inRun);
};
